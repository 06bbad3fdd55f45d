/*
 * Asks a multiplication question and reports the outcome through a callback. Ask stores the
 * callback and shows the panel; digits from the pad or keyboard collect in one string that Confirm
 * checks. A pending callback marks the gate as asking, and Finish is the one place that clears and
 * calls it.
 */
#include "ui/ParentGatePanel.h"

#include <utility>

namespace Qerto::Framework::UI {

ParentGatePanel::ParentGatePanel() {
  expose("Close", [this] { Close(); });
}

void ParentGatePanel::Ask(std::function<void(bool passed)> answered) {
  // Settles an earlier request before its callback is overwritten.
  Finish(false);
  answered_ = std::move(answered);
  wrongAnswers_ = 0;
  NewQuestion();
  Show(0);
}

void ParentGatePanel::NewQuestion() {
  std::uniform_int_distribution<int> factor(MIN_FACTOR, MAX_FACTOR);
  // This is 0 before the first question, which no product matches, since the smallest is 9.
  const int lastProduct = left_ * right_;
  int left = 0;
  int right = 0;
  // A new product as well, so a guess that just failed can never be the next answer.
  do {
    left = factor(random_);
    // Comparing products rejects more than a repeat: after 3 × 8, both 8 × 3 and 4 × 6 are drawn
    // again.
    right = factor(random_);
  } while (left * right == lastProduct);
  left_ = left;
  right_ = right;
  if (auto* q = questionText.get()) q->text = std::to_string(left_) + " \u00d7 " + std::to_string(right_) + " = ?";
  typed_.clear();
  ShowTyped();
}

void ParentGatePanel::TypeDigit(int digit) {
  // The length limit also keeps the number at 999 or less, so std::stoi in Confirm cannot
  // overflow.
  if (!isAsking() || digit < 0 || digit > 9 || typed_.size() >= MAX_DIGITS) return;
  typed_ += static_cast<char>('0' + digit);
  ShowTyped();
}

void ParentGatePanel::Erase() {
  if (typed_.empty()) return;
  typed_.pop_back();
  ShowTyped();
}

void ParentGatePanel::Confirm() {
  if (!isAsking() || typed_.empty()) return;
  if (std::stoi(typed_) == left_ * right_) {
    Finish(true);
    Hide();
    return;
  }
  if (++wrongAnswers_ >= MAX_WRONG_ANSWERS) {
    Close();
    return;
  }
  if (auto* hint = wrongHint.get()) hint->setActive(true);
  NewQuestion();
}

void ParentGatePanel::Close() {
  Finish(false);
  Hide();
}

void ParentGatePanel::onTextEntered(const std::string& utf8) {
  // Going byte by byte is fine for UTF-8, as bytes of multi-byte characters never fall in the '0'
  // to '9' range.
  for (char c : utf8)
    if (c >= '0' && c <= '9') TypeDigit(c - '0');
}

void ParentGatePanel::onKey(engine::Key key) {
  if (key == engine::Key::Backspace) Erase();
}

void ParentGatePanel::OnShow() {
  // A hint left from an earlier round would otherwise greet the new question.
  if (auto* hint = wrongHint.get()) hint->setActive(false);
  if (auto* content = panelGate.get()) content->setActive(true);
}

void ParentGatePanel::OnHide() {
  if (auto* content = panelGate.get()) content->setActive(false);
}

void ParentGatePanel::Finish(bool passed) {
  // Taken out first: the way out may ask the gate again.
  auto answered = std::exchange(answered_, nullptr);
  typed_.clear();
  ShowTyped();
  if (answered) answered(passed);
}

void ParentGatePanel::ShowTyped() {
  if (auto* a = answerText.get()) a->text = typed_.empty() ? "_" : typed_;
}

}  // namespace Qerto::Framework::UI
