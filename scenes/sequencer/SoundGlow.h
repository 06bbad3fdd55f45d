#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/SpriteWidget.h"

// A halo behind a note shape on the timeline that lights up when the shape sounds and fades with
// its sound, so a child sees which shape the playhead is playing.
class SoundGlow : public engine::Component {
 public:
  engine::Ref<engine::SpriteWidget> glow;

 protected:
  void update() override;
};
