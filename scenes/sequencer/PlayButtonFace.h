#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/SpriteWidget.h"
#include "scenes/sequencer/ModalObjectManager.h"

// The play button's picture follows the playhead: Stop while it runs (a press then stops it), Play
// otherwise.
class PlayButtonFace : public engine::Component {
 public:
  engine::Ref<ModalObjectManager> manager;
  std::string playSprite = "Play";
  std::string stopSprite = "Stop";

 protected:
  void update() override;
};
