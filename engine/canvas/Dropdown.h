#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/Rect.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/Text.h"
#include "engine/core/Event.h"

namespace engine::canvas {

// A choice among texts. value() is the selected index, or -1 when the dropdown has no choices.
// Adding choices to an empty dropdown selects the first without notifying, clearing them leaves
// no selection; setting the value from code clamps it to the choices and notifies when it
// changes. A click opens the list of choices below the control; a click on a choice picks it,
// a click anywhere else closes the list.
class Dropdown : public Selectable, public PointerClickReceiver {
 public:
  Event<int> onValueChanged;
  // Shows the selected choice's text.
  Ref<Text> captionText;

  const std::vector<std::string>& options() const { return options_; }
  void clearOptions();
  void addOptions(const std::vector<std::string>& options);
  void setOptions(const std::vector<std::string>& options);

  int value() const { return value_; }
  bool hasSelection() const { return value_ >= 0; }
  void setValue(int index) { select(index, true); }
  void setValueWithoutNotify(int index) { select(index, false); }
  // The selected choice's text, or none.
  std::optional<std::string> selectedText() const;

  bool isExpanded() const { return expanded_; }
  void expand();
  void collapse() { expanded_ = false; }
  // A person's pick from the open list; false when the control is not interactable or the
  // index names no choice.
  bool pick(int index);
  // The screen rectangle of a choice in the open list: one control height per row, downwards.
  std::optional<Rect> choiceRect(int index) const;

  void onPointerClick(const PointerEvent&) override;

 protected:
  void onDisable() override {
    Selectable::onDisable();
    expanded_ = false;
  }

 private:
  void select(int index, bool notify);
  void refreshCaption();

  std::vector<std::string> options_;
  int value_ = -1;
  bool expanded_ = false;
};

}  // namespace engine::canvas
