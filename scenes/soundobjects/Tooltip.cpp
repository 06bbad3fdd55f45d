/*
 * Switches a panel between alpha 1 and 0, with state recording which was set last. The panel is
 * looked up on creation; without one, the calls still flip state.
 */
#include "scenes/soundobjects/Tooltip.h"

#include "engine/core/SceneObject.h"

Tooltip::Tooltip() {
  expose("Show", [this] { Show(); });
  expose("Hide", [this] { Hide(); });
  expose("ShowAlpha", [this] { ShowAlpha(); });
}

void Tooltip::onCreate() {
  panel = engine::Ref<engine::WidgetPanel>(object().getComponent<engine::WidgetPanel>());
  ShowAlpha();
}

void Tooltip::ShowAlpha() {
  if (auto* p = panel.get()) p->setAlpha(1);
  state = true;
}

void Tooltip::Hide() {
  if (auto* p = panel.get()) p->setAlpha(0);
  state = false;
}

void Tooltip::Show() {
  if (state)
    Hide();
  else
    ShowAlpha();
}
