#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

// Offers the player the device's active session holds, to confirm or deny. Either answer first
// checks the connection: confirming makes the offered player current, denying keeps the current
// one; online a denial leads to the log-in panel, every other answer goes on with the start.
// Neither answer changes the stored session.
class ActiveSessionPanel : public Qerto::Framework::UI::PanelBase {
 public:
  ActiveSessionPanel();

  engine::Ref<engine::canvas::Text> userNameLabel;
  engine::Ref<engine::SceneObject> PanelActiveSession;
  std::shared_ptr<Qerto::Framework::Managers::VumAppTypes::PlayerData> playerData;
  // The credential the app that stored the session got for the player: taken once the player is
  // confirmed, so that the sessions played now can be reported.
  std::optional<std::string> credential;
  bool initialize = false;
  bool internetAvailable = false;
  engine::Ref<engine::SceneObject> panelL;

  // Bound to the two answer buttons.
  void ConfirmUser();
  void DenyUser();

  void ConfirmedUserInternetConnectionOKDelegate();
  void ConfirmedUserInternetConnectionFailedDelegate();
  void DeniedUserInternetConnectionOKDelegate();
  void DeniedUserInternetConnectionFailedDelegate();

  void OnShow() override;
  void OnHide() override;

 private:
  void SetInteractable(bool interactable);
  void CheckConnection(void (ActiveSessionPanel::*ok)(), void (ActiveSessionPanel::*failed)());
  // Ends the panel for the start to go on (with or without a connection).
  void TakeConfirmedPlayer();
  void Conclude(bool online);
};
