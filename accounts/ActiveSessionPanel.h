#pragma once

#include <memory>

#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

// Offers the player the device's active session holds, to confirm or deny.
class ActiveSessionPanel : public Qerto::Framework::UI::PanelBase {
 public:
  engine::Ref<engine::canvas::Text> userNameLabel;
  engine::Ref<engine::SceneObject> PanelActiveSession;
  std::shared_ptr<Qerto::Framework::Managers::VumAppTypes::PlayerData> playerData;
  bool initialize = false;
  bool internetAvailable = false;
  engine::Ref<engine::SceneObject> panelL;
};
