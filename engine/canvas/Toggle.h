#pragma once

#include "engine/canvas/Selectable.h"
#include "engine/core/Event.h"

namespace engine::canvas {

// An on/off control. A click flips it; setting the state from code notifies as well, unless the
// caller asks otherwise. The checkmark graphic is enabled exactly while the toggle is on.
class Toggle : public Selectable, public PointerClickReceiver {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> checkmark;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on) { set(on, true); }
  void setIsOnWithoutNotify(bool on) { set(on, false); }

  void onPointerClick(const PointerEvent&) override {
    if (isInteractable()) setIsOn(!isOn_);
  }

 protected:
  void onFirstActivation() override {
    if (auto* g = checkmark.get()) g->setEnabled(isOn_);
  }

 private:
  void set(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (auto* g = checkmark.get()) g->setEnabled(on);
    if (notify) onValueChanged(on);
  }
  bool isOn_ = false;
};

}  // namespace engine::canvas
