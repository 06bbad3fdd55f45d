/*
 * Keeps a list of choices, the selected index and the open state in step with a caption. Selection
 * changes from code and from picks run through select, which clamps, refreshes the caption and
 * then notifies; clearing and filling write the index directly and stay silent. The index is -1
 * exactly while there are no choices.
 */
#include "engine/canvas/Dropdown.h"

#include "engine/canvas/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace engine::canvas {

void Dropdown::clearOptions() {
  options_.clear();
  value_ = -1;
  expanded_ = false;
  refreshCaption();
}

void Dropdown::addOptions(const std::vector<std::string>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  if (value_ < 0 && !options_.empty()) value_ = 0;
  refreshCaption();
}

void Dropdown::setOptions(const std::vector<std::string>& options) {
  clearOptions();
  addOptions(options);
}

void Dropdown::select(int index, bool notify) {
  int clamped =
      options_.empty()
          ? -1
          : (index < 0 ? 0
                       : (index >= static_cast<int>(options_.size()) ? static_cast<int>(options_.size()) - 1 : index));
  // Compared after clamping: with three choices and 2 selected, select(7) becomes 2 and notifies
  // nobody.
  if (clamped == value_) return;
  value_ = clamped;
  refreshCaption();
  if (notify) onValueChanged(value_);
}

std::optional<std::string> Dropdown::selectedText() const {
  if (value_ < 0 || value_ >= static_cast<int>(options_.size())) return std::nullopt;
  return options_[value_];
}

void Dropdown::refreshCaption() {
  if (auto* t = captionText.get()) t->text = selectedText().value_or("");
}

void Dropdown::expand() {
  if (isInteractable()) expanded_ = true;
}

bool Dropdown::pick(int index) {
  if (!isInteractable() || index < 0 || index >= static_cast<int>(options_.size())) return false;
  // Closed before the value is set, so listeners of onValueChanged already see a closed list.
  expanded_ = false;
  setValue(index);
  return true;
}

std::optional<Rect> Dropdown::choiceRect(int index) const {
  if (index < 0 || index >= static_cast<int>(options_.size())) return std::nullopt;
  auto* rt = object().getComponent<RectTransform>();
  if (!rt) return std::nullopt;
  auto r = rt->screenRect();
  if (!r) return std::nullopt;
  float h = r->height();
  // Screen y grows upwards: a control spanning y 100 to 130 puts row 0 at 70 to 100 and row 1 at
  // 40 to 70.
  return Rect{{r->min.x, r->min.y - h * (index + 1)}, {r->max.x, r->max.y - h * (index + 1)}};
}

void Dropdown::onPointerClick(const PointerEvent&) {
  if (!isInteractable()) return;
  if (expanded_)
    collapse();
  else
    expand();
}

}  // namespace engine::canvas
