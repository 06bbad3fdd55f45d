#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "ui/VumAppUI.h"

// The layouts of the parent gate, the parents' corner and the menu's hold button that opens it.
namespace app::scenes {

// Both on the platform's canvas, above every other panel; the gate is the UI root's.
void buildParentGate(engine::World& w, engine::SceneObject& canvas, Qerto::Framework::UI::VumAppUI& ui);
void buildParentsCorner(engine::World& w, engine::SceneObject& canvas);
// A small button in the play menu's bottom-left corner, held for two seconds.
void addParentsCornerButton(engine::World& w);

}  // namespace app::scenes
