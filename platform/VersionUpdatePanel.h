#pragma once

#include <string>

#include "engine/canvas/Button.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The update prompt: the app's icon on a button that opens the store.
class VersionUpdatePanel : public PanelBase {
 public:
  VersionUpdatePanel();

  std::string image;  // sprite shown on the store button
  engine::Ref<engine::canvas::Button> button;
  engine::Ref<engine::SceneObject> panelUpdate;
  std::string link;

  void OnShow() override;
  void getLink(const std::string& linkObtained);
  void openStore();
};

}  // namespace Qerto::Framework::UI
