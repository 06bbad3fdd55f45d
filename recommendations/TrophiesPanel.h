#pragma once

#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "platform/VumAppViews.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// Shows how many trophies the player has earned in this game. Every hide brings the platform into
// play (VumApp::Initialize), which ends the start-up after a log-in.
class TrophiesPanel : public PanelBase, public Qerto::Framework::Managers::TrophiesView {
 public:
  TrophiesPanel();

  int trophiesToShow = 0;
  engine::Ref<engine::canvas::Text> trophiesAmount;
  engine::Ref<engine::SceneObject> panelTrophies;

  void OnShow() override;
  void OnHide() override;
  // Bound to the close button; also called by name: "Close".
  void Close();
  void readTrophies(const Qerto::Framework::Managers::VumAppTypes::TrophiesData& trophies) override;
  // Asks the server for the player's trophies (VumApp::getTrophies).
  void UploadTrohpies();
};

}  // namespace Qerto::Framework::UI
