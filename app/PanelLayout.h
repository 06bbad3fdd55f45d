#pragma once

#include <string>

#include "app/AssetLibrary.h"
#include "app/Layout.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/ModalArea.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "ui/PanelBase.h"

namespace app::layout {

// The sounds every panel of the platform's canvas pops in and out with.
inline void panelSounds(Qerto::Framework::UI::PanelBase& panel) {
  panel.showAudioCLip = AssetLibrary::clip("PanelShow");
  panel.hideAudioClip = AssetLibrary::clip("PanelHide");
}

// A panel of the platform's canvas, centred on it: its object (with its own interaction group so
// the alert can block it, holding the pointer while it is open), the panel component with its
// sounds, and the coloured plate that holds its content.
template <class P>
P& panel(engine::World& w, engine::SceneObject& canvas, const std::string& name, engine::Vec2 size,
         engine::SceneObject*& plate) {
  auto& o = element(w, name, canvas, {0.5f, 0.5f}, {0, 0}, size);
  o.addComponent<engine::canvas::InteractionGroup>();
  o.addComponent<engine::canvas::ModalArea>();
  auto& p = o.addComponent<P>();
  panelSounds(p);
  plate = &stretch(w, "Panel" + name, o);
  image(*plate, kPanelColor, "PanelBackground");
  return p;
}

// What Return and Escape (or Back) press while the panel is the top one.
inline void keys(Qerto::Framework::UI::PanelBase& panel, engine::canvas::Button* main, engine::canvas::Button* close) {
  auto* area = panel.object().getComponent<engine::canvas::ModalArea>();
  area->mainButton = engine::Ref<engine::canvas::Button>(main);
  area->closeButton = engine::Ref<engine::canvas::Button>(close);
}

}  // namespace app::layout
