#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Dropdown.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// Recovery by three answers: the user picks one answer from each of three lists.
class PasswordResetMethod2Panel : public PanelBase {
 public:
  using RecoverProcessBeginData = Qerto::Framework::Managers::VumAppTypes::RecoverProcessBeginData;
  using RecoverProcessEndData = Qerto::Framework::Managers::VumAppTypes::RecoverProcessEndData;
  using AnswerData = Qerto::Framework::Managers::VumAppTypes::AnswerData;
  using AnswerList = Qerto::Framework::Managers::VumAppTypes::RecordList<AnswerData>;

  // One per answer list, in order.
  std::vector<engine::Ref<engine::canvas::Dropdown>> method2AnswerDropdowns;
  engine::Ref<engine::canvas::Button> method2QuestionContinueButton;
  engine::Ref<engine::SceneObject> panel2Method;
  // The reply's a1, a2 and a3.
  std::vector<AnswerList> answers;

  void ValidateUserData();
  void SetData(const RecoverProcessBeginData& recoverProcessData);
  // Bound to the continue button.
  void PasswordResetContinue();
  void PasswordResetEndMethod2Handler(std::optional<RecoverProcessEndData> recoverProcessEndData);

  void OnShow() override;

 private:
  engine::Task ErrorTask(std::string message);

  // The id of each choice of each dropdown, in the order of the choices.
  std::vector<std::vector<std::string>> choiceIds_;
};

}  // namespace Qerto::Framework::UI
