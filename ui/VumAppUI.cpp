/*
 * Sets up the shared UI services and animates the dimmer and the access icon. Init registers the
 * question handler for leaving the app, hides the icon and makes sure an event dispatcher exists,
 * unless that is switched off. The dimmer fades in a task that writes black with a changing alpha,
 * while update turns the icon a little each frame.
 */
#include "ui/VumAppUI.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/ParentGate.h"
#include "ui/FrameTime.h"
#include "ui/ParentGatePanel.h"

namespace Qerto::Framework::UI {

VumAppUI::VumAppUI() {
  expose("EnableBackgroundDimmer", [this] { EnableBackgroundDimmer(); });
  expose("DisableBackgroundDimmer", [this] { DisableBackgroundDimmer(); });
}

void VumAppUI::Init() {
  // Without its gate panel (not laid out, or the root gone) the way out stays shut.
  engine::device::ParentGate::setQuestion([root = engine::Ref<VumAppUI>(this)](std::function<void(bool)> answered) {
    // The root is looked up when the question is asked, not when the handler is registered, so the
    // handler can outlive it.
    ParentGatePanel* gate = root ? root->parentGatePanel.get() : nullptr;
    if (!gate) {
      engine::Log::warning("Parent gate: no gate panel to ask with, nothing opened");
      // The callback is answered here too, so the caller still gets an outcome.
      answered(false);
      return;
    }
    gate->Ask(std::move(answered));
  });
  SetAccessIconEnabled(false);
  if (!activeEventSystem) {
    engine::Log::warning(
        "Vumapp Event system disabled, be sure that scenes in the game has event system for correct functionality");
    return;
  }
  // The old handle is dropped first, so the check after the search reflects only what this search
  // found.
  _eventSystem = nullptr;
  for (auto* d : world().findObjectsOfType<engine::canvas::EventDispatcher>())
    if (d->isActiveAndEnabled()) {
      _eventSystem = engine::Ref<engine::canvas::EventDispatcher>(d);
      break;
    }
  // An active dispatcher already in the world is reused; a new one is created only when none was
  // found.
  if (_eventSystem) return;
  auto& holder = world().create("EventSystem");
  _eventSystem = engine::Ref<engine::canvas::EventDispatcher>(&holder.addComponent<engine::canvas::EventDispatcher>());
  holder.addComponent<engine::canvas::PointerInputModule>();
  // Keeps the created dispatcher when scenes are loaded, as the UI still needs it then.
  holder.keepAcrossLoads();
}

void VumAppUI::SetAccessIconEnabled(bool isEnabled) {
  if (auto* icon = accessIcon.get()) {
    icon->setActive(isEnabled);
    return;
  }
  // The platform turns the icon on and off around many requests; one line names the gap.
  if (!reportedNoAccessIcon_) {
    reportedNoAccessIcon_ = true;
    engine::Log::warning("VumAppUI on '" + object().path() + "' has no access icon to show or hide");
  }
}

void VumAppUI::EnableBackgroundDimmer() { startTask(FadeBackgroundDimmer(0.0f, 0.75f, 0.5f)); }
void VumAppUI::DisableBackgroundDimmer() { startTask(FadeBackgroundDimmer(0.75f, 0.0f, 0.5f)); }

engine::Task VumAppUI::FadeBackgroundDimmer(float start, float end, float duration) {
  auto* dimmer = backdroundDimmer.get();
  if (!dimmer) {
    engine::Log::error("VumAppUI on '" + object().path() + "' has no background dimmer to fade");
    co_return;
  }
  // Activated before fading, because a completed fade to 0 leaves the object inactive.
  dimmer->object().setActive(true);
  FrameTime clock(world());
  // Inclusive of the end: a frame that lands exactly on the duration sets the end alpha.
  for (double t = 0; FrameTime::atMost(t, duration); t = clock.seconds()) {
    // A zero duration still gets one pass at t = 0, and the check avoids dividing by zero there.
    float progress = duration > 0 ? static_cast<float>(t / duration) : 1.0f;
    // Fetched again on each pass, since the image may be destroyed while the task waits. Fading
    // from 0 to 0.75, half the duration gives alpha 0.375.
    if (auto* d = backdroundDimmer.get()) d->color = {0, 0, 0, start + (end - start) * progress};
    co_await engine::NextFrame{};
  }
  if (end == 0)
    if (auto* d = backdroundDimmer.get()) d->object().setActive(false);
}

void VumAppUI::update() {
  if (auto* icon = accessIcon.get()) {
    auto& t = icon->transform();
    // Scaling by frame time keeps the spin rate steady at any frame rate: a 0.02 s frame passes an
    // angle of 2.
    t.setLocalRotation(t.localRotation() *
                       engine::Quat::angleAxis(static_cast<float>(world().time().deltaTime() * 100.0), {0, 0, 1}));
  }
}

}  // namespace Qerto::Framework::UI
