#pragma once

#include <string>

#include "engine/canvas/Selectable.h"
#include "engine/canvas/Text.h"
#include "engine/core/Event.h"

namespace engine::canvas {

enum class InputContentType { Standard, IntegerNumber, Alphanumeric, Password, Pin };

// A one-line text input. A click focuses it with the caret at the end; while focused and
// interactable it takes typed text at the caret, Backspace and Delete remove the character before
// and after it, the arrows, Home and End move it, and Return ends the edit. onValueChanged fires on every
// change of the text, typed or set by code; onEndEdit fires with the text when the edit ends
// (Return, or the focus moving elsewhere). Password and Pin inputs show one mask character per
// character; Pin and IntegerNumber take digits only ('-' first for IntegerNumber).
class InputField : public Selectable, public FocusReceiver {
 public:
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  InputContentType contentType = InputContentType::Standard;
  // Most characters typing may reach; 0 for no limit.
  int characterLimit = 0;
  char maskCharacter = '*';
  // The label that shows the text, and the one shown instead while the text is empty.
  Ref<Text> textComponent;
  Ref<Text> placeholder;

  const std::string& text() const { return text_; }
  // Fires onValueChanged when the text changes.
  void setText(const std::string& text);
  void setTextWithoutNotify(const std::string& text);
  // The text as shown: masked for the password types.
  std::string displayText() const;

  bool isFocused() const { return focused_; }
  // Characters (code points) before the caret.
  size_t caretPosition() const { return caret_; }

  void onFocus() override;
  void onFocusLost() override;
  void onTextEntered(const std::string& utf8) override;
  void onKey(Key key) override;

 protected:
  void onCreate() override { refreshLabels(); }
  void onDisable() override;

 private:
  void change(std::string text, bool notify);
  void refreshLabels();
  bool accepts(const std::string& current, const std::string& ch) const;

  std::string text_;
  size_t caret_ = 0;
  bool focused_ = false;
};

// The number of characters (code points) of a UTF-8 text.
size_t utf8Length(const std::string& text);

}  // namespace engine::canvas
