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

// Recovery by one question: the user picks one of the account's security questions and its
// answer from the lists the server sent.
class PasswordResetMethod1Panel : public PanelBase {
 public:
  using RecoverProcessBeginData = Qerto::Framework::Managers::VumAppTypes::RecoverProcessBeginData;
  using RecoverProcessEndData = Qerto::Framework::Managers::VumAppTypes::RecoverProcessEndData;
  using AnswerData = Qerto::Framework::Managers::VumAppTypes::AnswerData;
  using AnswerList = Qerto::Framework::Managers::VumAppTypes::RecordList<AnswerData>;

  engine::Ref<engine::canvas::Dropdown> method1QuestionDropdown;
  engine::Ref<engine::canvas::Dropdown> method1AnswerDropdown;
  engine::Ref<engine::canvas::Button> method1QuestionContinueButton;
  engine::Ref<engine::SceneObject> panel1Method;
  // The answers of the questions n1 to n4, by the question's position in the server's list.
  std::vector<AnswerList> answers;

  void SetData(const RecoverProcessBeginData& recoverProcessData);
  // Bound to the question dropdown's change.
  void SetMethod1Question(int index);
  void ValidateData();
  // Bound to the continue button.
  void PasswordResetContinue();
  void PasswordResetEndMethod1Handler(std::optional<RecoverProcessEndData> recoverProcessEndData);

 private:
  engine::Task ErrorTask(std::string message);

  // The position in the server's list of each question offered, in the order offered.
  std::vector<int> questionPositions_;
};

}  // namespace Qerto::Framework::UI
