#include "app/BackToMenu.h"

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
  if (engine::Input::getKeyUp(engine::Key::Escape) || engine::Input::getKeyUp(engine::Key::Back)) Back();
}

}  // namespace app
