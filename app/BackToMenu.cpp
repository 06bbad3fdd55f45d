#include "app/BackToMenu.h"

#include "engine/canvas/ModalArea.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace app {

BackToMenu::BackToMenu() {
  expose("Back", [this] { Back(); });
}

void BackToMenu::Back() {
  engine::Log::info("Back to the menu");
  world().loadScene(menuScene);
}

void BackToMenu::update() {
  // The key closes an open panel first (the canvas's keyboard handling); the scene stays.
  if (engine::canvas::ModalArea::top(world())) return;
  if (engine::Input::getKeyUp(engine::Key::Escape) || engine::Input::getKeyUp(engine::Key::Back)) Back();
}

}  // namespace app
