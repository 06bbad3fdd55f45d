#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/SpriteWidget.h"

// Plays a sequence of sprite names on the sprite widget of its own object.
class AnimatedSprite : public engine::Component {
 public:
  std::vector<std::string> SpriteNames;
  // Indices into SpriteNames, in play order.
  std::vector<int> Frames;
  bool PlayOnStart = false;
  bool Loop = true;
  int FPS = 30;
  bool PixelPerfect = true;
  int _position = 0;
  float _delta = 0;
  float _rate = 0;
  bool _active = false;
  engine::Ref<engine::SpriteWidget> _uiSprite;

  void Play();
  void Stop();
  // Note the inverted sense: true lets the animation run, false halts it.
  void Pause(bool pause);
  // Names and frames present, every frame a valid name, FPS at least 1 and a sprite widget.
  bool usable() const;

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  void show(int frame);
  bool framesValid() const;
};
