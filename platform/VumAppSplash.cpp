/*
 * Plays the splash as coroutines that run side by side. Animation keeps the main timeline: it
 * starts FadeIn without waiting for it, but waits for FadeOut before it marks the end. TextFade
 * runs beside it on its own delay, so changing a wait in one does not shift the other. All of them
 * reach the scene through small setters that cope with a missing target, so an incomplete layout
 * does not stop the sequence.
 */
#include "platform/VumAppSplash.h"

#include <string>

#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "ui/FrameTime.h"

using Qerto::Framework::UI::FrameTime;

void VumAppSplash::onFirstActivation() {
  startTask(Animation());
  startTask(TextFade());
}

void VumAppSplash::setWiperLeft(float x) {
  auto* image = wiper.get();
  auto* rt = image ? image->object().getComponent<engine::canvas::RectTransform>() : nullptr;
  if (!rt) {
    engine::Log::error("VumAppSplash on '" + object().path() + "': the wiper has no rectangle to move");
    return;
  }
  rt->setOffsetMin({x, 0});
}

void VumAppSplash::setFaderAlpha(float alpha) {
  if (auto* f = fader.get()) f->color = {0, 0, 0, engine::clamp01(alpha)};
}

void VumAppSplash::playOn(engine::SceneObject* o, const char* which) {
  auto* emitter = o ? o->getComponent<engine::SoundEmitter>() : nullptr;
  if (!emitter) {
    engine::Log::error(std::string("VumAppSplash on '") + object().path() + "': no sound emitter for the " + which +
                       " sound");
    return;
  }
  emitter->play();
}

engine::Task VumAppSplash::Animation() {
  startTask(FadeIn());
  setWiperLeft(0);
  co_await engine::WaitSeconds{0.5};
  playOn(&object(), "first");
  co_await engine::WaitSeconds{0.14};
  setWiperLeft(170);
  co_await engine::WaitSeconds{0.49};
  setWiperLeft(311);
  co_await engine::WaitSeconds{0.33};
  // About 1.46 s in (0.5 + 0.14 + 0.49 + 0.33), just before TextFade starts to show the title at
  // 1.5 s.
  if (auto* w = wiper.get()) w->object().setActive(false);
  playOn(fader ? &fader->object() : nullptr, "second");
  co_await engine::WaitSeconds{3};
  co_await FadeOut();
  // Set before the object is switched off, so the flag does not depend on this task running on
  // after that.
  donePlaying = true;
  object().setActive(false);
}

// Both fades advance t by twice the frame time: 0.5 s from end to end.
engine::Task VumAppSplash::FadeIn() {
  FrameTime clock(world());
  // t is worked out anew from the clock on each frame: 0.25 s gives t = 0.5 and a half-transparent
  // fader.
  for (double t = 0; FrameTime::atMost(t, 1); t = 2 * clock.seconds()) {
    setFaderAlpha(static_cast<float>(1 - t));
    co_await engine::NextFrame{};
  }
}

engine::Task VumAppSplash::FadeOut() {
  FrameTime clock(world());
  for (double t = 0; FrameTime::atMost(t, 1); t = 2 * clock.seconds()) {
    setFaderAlpha(static_cast<float>(t));
    co_await engine::NextFrame{};
  }
}

engine::Task VumAppSplash::TextFade() {
  auto setAlpha = [this](float a) {
    if (auto* t = text.get()) t->color = {kTextColor.r, kTextColor.g, kTextColor.b, engine::clamp01(a)};
  };
  // Hides the title at once; otherwise it would show during the wait.
  setAlpha(0);
  co_await engine::WaitSeconds{1.5};
  FrameTime clock(world());
  for (double t = 0; FrameTime::atMost(t, 1); t = clock.seconds()) {
    setAlpha(static_cast<float>(t));
    co_await engine::NextFrame{};
  }
  // The last frame in the loop may fall short of 1, for instance at 0.99, so full opacity is set
  // here.
  setAlpha(1);
}
