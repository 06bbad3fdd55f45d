#pragma once

#include <functional>
#include <random>
#include <string>

#include "engine/canvas/PointerEvents.h"
#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The gate before every way out of the app: a multiplication a pre-reader cannot answer by chance,
// typed on a number pad. A right answer lets the way out through; a wrong one brings a fresh
// question, the third closes the gate, as the close button does. The answer is never on screen.
// On a keyboard the digits type, Backspace erases (Return and Escape are the panel's keys).
class ParentGatePanel : public PanelBase, public engine::canvas::FocusReceiver {
 public:
  static constexpr int MAX_WRONG_ANSWERS = 3;
  static constexpr int MAX_DIGITS = 3;
  // The factors run over this range, so every product has two digits or is a square a child may
  // have learnt by heart only rarely; 1 and 2 would make guessing easy.
  static constexpr int MIN_FACTOR = 3;
  static constexpr int MAX_FACTOR = 9;

  ParentGatePanel();

  engine::Ref<engine::SceneObject> panelGate;
  engine::Ref<engine::canvas::Text> questionText;
  engine::Ref<engine::canvas::Text> answerText;
  // Shown after a wrong answer.
  engine::Ref<engine::SceneObject> wrongHint;

  // Shows the gate with a fresh question; `answered` is called once with the outcome. A gate
  // asked again while it is up answers the earlier way out with false.
  void Ask(std::function<void(bool passed)> answered);
  void TypeDigit(int digit);
  void Erase();
  void Confirm();
  // Also called by name: "Close".
  void Close();

  bool isAsking() const { return static_cast<bool>(answered_); }

  void OnShow() override;
  void OnHide() override;

  void onTextEntered(const std::string& utf8) override;
  void onKey(engine::Key key) override;

 private:
  void NewQuestion();
  void Finish(bool passed);
  void ShowTyped();

  std::function<void(bool)> answered_;
  std::mt19937 random_{std::random_device{}()};
  int left_ = 0;
  int right_ = 0;
  std::string typed_;
  int wrongAnswers_ = 0;
};

}  // namespace Qerto::Framework::UI
