#pragma once

#include <string>
#include <vector>

#include "engine/canvas/Graphic.h"

namespace engine::canvas {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A piece of text with one look, as the markup of a Text gives it.
struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  int fontSize = 0;
  bool operator==(const TextRun&) const = default;
};

// A label. With richText on, the text may carry markup: <color=NAME> or <color=#RRGGBB[AA]>,
// <b>, <i> and <size=N>, each closed by its end tag; a tag that is not understood, or an end tag
// without its start, stays in the text as written.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  bool richText = true;
  TextAlignment alignment = TextAlignment::UpperLeft;
  // Off: one line however long (an input's text), cut off where its rectangle is masked.
  bool wrap = true;

  // The text split into runs of one look, markup removed.
  std::vector<TextRun> runs() const;
  // What a reader sees: the text without its markup.
  std::string plainText() const;
};

// Parses the markup of a Text; unknown or unbalanced tags are kept as text.
std::vector<TextRun> parseRichText(const std::string& text, Color baseColor, int baseSize);
// A colour by markup name ("cyan", "red" ...) or by "#RRGGBB" / "#RRGGBBAA"; false when unknown.
bool parseMarkupColor(const std::string& colorText, Color& out);

}  // namespace engine::canvas
