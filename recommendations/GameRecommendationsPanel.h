#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The panel that offers the recommended apps (online or offline slots); closing it prepares a
// new set for the next time.
class GameRecommendationsPanel : public PanelBase {
 public:
  GameRecommendationsPanel();

  engine::Ref<engine::SceneObject> panelRecomendations;

  void OnShow() override;
  // Bound to the close button; also called by name: "Close".
  void Close();
};

}  // namespace Qerto::Framework::UI
