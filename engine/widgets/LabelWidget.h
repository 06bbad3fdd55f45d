#pragma once

#include <string>

#include "engine/widgets/Widget.h"

namespace engine {

// A widget that shows a line of text.
class LabelWidget : public Widget {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace engine
