#pragma once

#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

// The platform's animated splash at app start: the black fader opens, the wiper uncovers the
// logo in two steps with two sounds, the title fades in, and after a pause the screen closes to
// black. Then donePlaying is set and the splash switches its object off. The first sound is the
// emitter on the splash's own object, the second the one on the fader's object.
class VumAppSplash : public engine::Component {
 public:
  engine::Ref<engine::canvas::Image> wiper;
  engine::Ref<engine::canvas::Text> text;
  engine::Ref<engine::canvas::Image> fader;
  bool donePlaying = false;

  static constexpr engine::Color kTextColor{212.0f / 255.0f, 0.0f, 150.0f / 255.0f, 1.0f};

 protected:
  void onFirstActivation() override;

 private:
  engine::Task Animation();
  engine::Task FadeIn();
  engine::Task FadeOut();
  engine::Task TextFade();
  void setWiperLeft(float x);
  void setFaderAlpha(float alpha);
  void playOn(engine::SceneObject* object, const char* which);
};
