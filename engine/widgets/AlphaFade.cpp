/*
 * Drives an alpha fade frame by frame. begin sets up the component and shows the first value at
 * once, update advances the time and interpolates, and apply writes the result to the widget or
 * else the panel. On an object with neither, the fade runs its time without effect.
 */
#include "engine/widgets/AlphaFade.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetPanel.h"

namespace engine {

AlphaFade& AlphaFade::begin(SceneObject& object, float duration, float from, float to) {
  AlphaFade* fade = object.getComponent<AlphaFade>();
  // An existing component is reused, so a new fade replaces the running one instead of competing
  // with it.
  if (!fade) fade = &object.addComponent<AlphaFade>();
  fade->from = from;
  fade->to = to;
  fade->duration = duration;
  fade->elapsed_ = 0;
  fade->running_ = true;
  fade->setEnabled(true);
  // Without a time to fade over, the end value is set now and update has nothing to do.
  if (duration <= 0) {
    fade->apply(to);
    fade->running_ = false;
  } else {
    fade->apply(from);
  }
  return *fade;
}

AlphaFade& AlphaFade::begin(SceneObject& object, float duration, float to) {
  return begin(object, duration, currentAlpha(object), to);
}

float AlphaFade::currentAlpha(const SceneObject& object) {
  if (auto* w = object.getComponent<Widget>()) return w->alpha();
  if (auto* p = object.getComponent<WidgetPanel>()) return p->alpha();
  return 1;
}

void AlphaFade::apply(float alpha) {
  if (auto* w = object().getComponent<Widget>())
    w->setAlpha(alpha);
  else if (auto* p = object().getComponent<WidgetPanel>())
    p->setAlpha(alpha);
}

void AlphaFade::update() {
  if (!running_) return;
  elapsed_ += world().time().deltaTime();
  // A little slack so that a fade of 0.5 s ends on the 30th frame of 1/60 s.
  if (elapsed_ >= duration - 1e-6) {
    // Sets the end value itself, since the last step usually overshoots the duration.
    apply(to);
    running_ = false;
    return;
  }
  // From 0 to 1 over 0.5 s, an elapsed 0.125 s gives an alpha of 0.25.
  apply(from + (to - from) * static_cast<float>(elapsed_ / duration));
}

}  // namespace engine
