#include "engine/canvas/InputField.h"

#include "engine/canvas/EventDispatcher.h"

namespace engine::canvas {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::vector<std::string> splitCodePoints(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    while (j < s.size() && isContinuation(static_cast<unsigned char>(s[j]))) ++j;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool isDigit(const std::string& ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

}  // namespace

size_t utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if (!isContinuation(c)) ++n;
  return n;
}

void InputField::setText(const std::string& text) { change(text, true); }
void InputField::setTextWithoutNotify(const std::string& text) { change(text, false); }

void InputField::change(std::string text, bool notify) {
  if (text == text_) return;
  text_ = std::move(text);
  refreshLabels();
  if (notify) onValueChanged(text_);
}

std::string InputField::displayText() const {
  if (contentType == InputContentType::Password || contentType == InputContentType::Pin)
    return std::string(utf8Length(text_), maskCharacter);
  return text_;
}

void InputField::refreshLabels() {
  if (auto* t = textComponent.get()) t->text = displayText();
  if (auto* p = placeholder.get()) p->setEnabled(text_.empty());
}

bool InputField::accepts(const std::string& current, const std::string& ch) const {
  if (ch == "\n" || ch == "\r") return false;
  switch (contentType) {
    case InputContentType::IntegerNumber:
      return isDigit(ch) || (ch == "-" && current.empty());
    case InputContentType::Pin:
      return isDigit(ch);
    case InputContentType::Alphanumeric:
      return ch.size() == 1 &&
             ((ch[0] >= '0' && ch[0] <= '9') || (ch[0] >= 'a' && ch[0] <= 'z') || (ch[0] >= 'A' && ch[0] <= 'Z'));
    default:
      return true;
  }
}

void InputField::onFocus() {
  if (isInteractable()) focused_ = true;
}

void InputField::onFocusLost() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit(text_);
}

void InputField::onTextEntered(const std::string& utf8) {
  if (!focused_ || !isInteractable()) return;
  std::string next = text_;
  for (auto& ch : splitCodePoints(utf8)) {
    if (characterLimit > 0 && utf8Length(next) >= static_cast<size_t>(characterLimit)) break;
    if (accepts(next, ch)) next += ch;
  }
  change(std::move(next), true);
}

void InputField::onKey(Key key) {
  if (!focused_ || !isInteractable()) return;
  if (key == Key::Backspace && !text_.empty()) {
    size_t end = text_.size() - 1;
    while (end > 0 && isContinuation(static_cast<unsigned char>(text_[end]))) --end;
    change(text_.substr(0, end), true);
  } else if (key == Key::Return) {
    if (auto* d = EventDispatcher::current(); d && d->focused() == &object())
      d->setFocus(nullptr);
    else
      onFocusLost();
  }
}

void InputField::onDisable() {
  Selectable::onDisable();
  if (auto* d = EventDispatcher::current(); d && d->focused() == &object())
    d->setFocus(nullptr);
  else
    onFocusLost();
}

}  // namespace engine::canvas
