/*
 * Shows the app's icon on the store button and opens the stored link when the exposed openStore
 * action runs. getLink must have supplied the link before that.
 */
#include "platform/VersionUpdatePanel.h"

#include "engine/canvas/Graphic.h"
#include "engine/device/Device.h"
#include "platform/VumApp.h"

namespace Qerto::Framework::UI {

VersionUpdatePanel::VersionUpdatePanel() {
  expose("openStore", [this] { openStore(); });
}

void VersionUpdatePanel::OnShow() {
  // Without an app instance, image keeps its earlier value and is still applied to the button.
  if (auto* app = Qerto::Framework::Managers::VumApp::Instance()) image = app->icon;
  if (button)
    if (auto* img = button->object().getComponent<engine::canvas::Image>()) img->sprite = image;
  if (panelUpdate) panelUpdate->setActive(true);
}

void VersionUpdatePanel::getLink(const std::string& linkObtained) { link = linkObtained; }

void VersionUpdatePanel::openStore() { engine::device::Device::openAddress(link); }

}  // namespace Qerto::Framework::UI
