/*
 * Edits a line of UTF-8 text at a caret counted in code points, from 0 to the text's length. Typed
 * text and editing keys act only while focused and interactable; they build the new string and
 * hand it to change, which stores it, updates the labels and notifies. Since change moves the
 * caret to the end, each edit puts its own caret back afterwards.
 */
#include "engine/canvas/InputField.h"

#include "engine/canvas/EventDispatcher.h"

namespace engine::canvas {
namespace {

// UTF-8 continuation bytes have the top bits 10. In "é" (C3 A9), A9 & C0 is 80, so only C3 starts
// a code point.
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

// The byte offset of a code point index.
size_t byteOffset(const std::string& s, size_t codePoints) {
  size_t i = 0;
  for (size_t n = 0; i < s.size() && n < codePoints; ++n) {
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
  }
  return i;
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
  // Equal text leaves the caret alone and notifies nobody.
  if (text == text_) return;
  text_ = std::move(text);
  // Text set by code puts the caret at its end; the editing keys set it again after this.
  caret_ = utf8Length(text_);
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

// ch is one code point and current is the text before the caret, not the whole text.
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
  if (!isInteractable()) return;
  focused_ = true;
  caret_ = utf8Length(text_);
}

void InputField::onFocusLost() {
  // Both the dispatcher and the field itself can end an edit; this check keeps onEndEdit to one
  // call per edit.
  if (!focused_) return;
  focused_ = false;
  onEndEdit(text_);
}

void InputField::onTextEntered(const std::string& utf8) {
  if (!focused_ || !isInteractable()) return;
  const size_t at = byteOffset(text_, caret_);
  std::string before = text_.substr(0, at);
  const std::string after = text_.substr(at);
  size_t caret = caret_;
  for (auto& ch : splitCodePoints(utf8)) {
    // With limit 5, text "abcd" and the caret at 2, entering "xyz" takes only x: "abxcd", caret 3.
    // A limit of 0 or less means none. A refused character is skipped and the rest still tried, so
    // "1a2" enters an integer field as "12".
    if (characterLimit > 0 && utf8Length(before) + utf8Length(after) >= static_cast<size_t>(characterLimit)) break;
    // A number's '-' goes only at the very start, once.
    const bool secondMinus = ch == "-" && !after.empty() && after[0] == '-';
    if (accepts(before, ch) && !(contentType == InputContentType::IntegerNumber && secondMinus)) {
      before += ch;
      ++caret;
    }
  }
  change(before + after, true);
  caret_ = caret;
}

void InputField::onKey(Key key) {
  if (!focused_ || !isInteractable()) return;
  const size_t length = utf8Length(text_);
  auto removeAt = [&](size_t index) {
    const size_t from = byteOffset(text_, index), to = byteOffset(text_, index + 1);
    change(text_.substr(0, from) + text_.substr(to), true);
    caret_ = index;
  };
  if (key == Key::Backspace && caret_ > 0) {
    // Backspace in "aéb" with the caret at 2 removes code point 1, bytes 1 and 2, leaving "ab"
    // with the caret at 1.
    removeAt(caret_ - 1);
  } else if (key == Key::Delete && caret_ < length) {
    removeAt(caret_);
  } else if (key == Key::LeftArrow && caret_ > 0) {
    --caret_;
  } else if (key == Key::RightArrow && caret_ < length) {
    ++caret_;
  } else if (key == Key::Home) {
    caret_ = 0;
  } else if (key == Key::End) {
    caret_ = length;
  } else if (key == Key::Return) {
    // Clearing the dispatcher's focus calls onFocusLost in turn; the direct call serves a field
    // focused without the current dispatcher.
    if (auto* d = EventDispatcher::current(); d && d->focused() == &object())
      d->setFocus(nullptr);
    else
      onFocusLost();
  }
}

void InputField::onDisable() {
  Selectable::onDisable();
  // Ends an edit in progress, so a field hidden while being edited still reports its text through
  // onEndEdit.
  if (auto* d = EventDispatcher::current(); d && d->focused() == &object())
    d->setFocus(nullptr);
  else
    onFocusLost();
}

}  // namespace engine::canvas
