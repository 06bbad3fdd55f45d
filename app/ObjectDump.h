#pragma once

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace app {

// The state of one object as "name=value" lines: its path, own and hierarchy active flags,
// transform, on-screen rectangle when it is a canvas element or a toolkit widget, then every component by type name
// with its fields ("Text.text=...", "Button.interactable=true", "SoundEmitter.clip=..."). Fields
// of the engine's controls and of the app's components are named as in the code; a component
// this dump does not know shows its type and enabled flag.
std::vector<std::string> dumpObject(const engine::SceneObject& object);

}  // namespace app
