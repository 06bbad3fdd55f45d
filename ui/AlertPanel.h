#pragma once

#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The kind of an alert, and the index into the alert's per-kind arrays.
enum class EAlertType { None = 0, Progress = 1, Success = 2, Error = 3 };

const char* alertTypeName(EAlertType type);

// The platform's one alert: a short message of one kind over the panels beside it (everything
// under its parent), which stay non-interactable from its OnShow to its OnHide. The flows that
// raise it take it down with a delayed call of "Hide".
class AlertPanel : public PanelBase {
 public:
  std::vector<engine::SoundClipPtr> audioClips;
  std::vector<engine::Ref<engine::SceneObject>> groups;
  std::vector<engine::Ref<engine::canvas::Text>> labels;
  engine::Ref<engine::SceneObject> progressIcon;
  engine::Ref<engine::SceneObject> panelAlert;
  engine::Ref<engine::SceneObject> titlePR;
  engine::Ref<engine::SceneObject> closePR;
  engine::Ref<engine::SceneObject> userNFPR;
  engine::Ref<engine::SceneObject> continuePR;
  EAlertType curretAlertType = EAlertType::None;

  static constexpr int kKinds = 4;

  using PanelBase::Show;
  void Show(const std::string& message, EAlertType alertType, float delay);
  void SetMessage(const std::string& message, EAlertType alertType, bool playSFX);
  void PlayAlertSound();
  // Sets the interactable flag of every group of the list.
  static void SetInteractionGroups(const std::vector<engine::canvas::InteractionGroup*>& groups, bool interactable);

  void OnShow() override;
  void OnHide() override;

 protected:
  void update() override;

 private:
  // Every interaction group under the alert's parent, inactive objects and the alert included.
  std::vector<engine::canvas::InteractionGroup*> groupsBesideAlert() const;
};

}  // namespace Qerto::Framework::UI
