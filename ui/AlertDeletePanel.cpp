/*
 * Switches the dialog's content along with the panel and exposes Cancel by name; an unset content
 * reference is simply passed over.
 */
#include "ui/AlertDeletePanel.h"

namespace Qerto::Framework::UI {

AlertDeletePanel::AlertDeletePanel() {
  expose("Cancel", [this] { Cancel(); });
}

void AlertDeletePanel::OnShow() {
  if (auto* p = alertPanel.get()) p->setActive(true);
}

void AlertDeletePanel::OnHide() {
  if (auto* p = alertPanel.get()) p->setActive(false);
}

void AlertDeletePanel::Cancel() {
  Hide();
  if (auto* p = alertPanel.get()) p->setActive(false);
}

}  // namespace Qerto::Framework::UI
