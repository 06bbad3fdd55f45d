#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The confirmation dialog of account deletion.
class AlertDeletePanel : public PanelBase {
 public:
  AlertDeletePanel();

  engine::Ref<engine::SceneObject> alertPanel;

  void OnShow() override;
  void OnHide() override;
  // Bound to the dialog's cancel button: the content goes at once, the panel animates out.
  void Cancel();
};

}  // namespace Qerto::Framework::UI
