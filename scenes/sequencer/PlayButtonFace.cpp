/*
 * Compares the wanted picture with the shown one at each update and sets it only when they differ.
 */
#include "scenes/sequencer/PlayButtonFace.h"

#include "engine/core/SceneObject.h"

void PlayButtonFace::update() {
  auto* sprite = object().getComponent<engine::SpriteWidget>();
  if (!sprite || !manager) return;
  const std::string& wanted = manager->IsPlaying() ? stopSprite : playSprite;
  if (sprite->spriteName() != wanted) sprite->setSpriteName(wanted);
}
