/*
 * Splits marked-up text into runs of one look each. parseRichText scans once, gathering characters
 * in a pending buffer that is flushed under the current look just before an understood tag changes
 * it; a stack holds the looks to return to. Text::runs uses the parser only for rich text, and
 * plainText joins the runs, which drops the understood tags.
 */
#include "engine/canvas/Text.h"

#include <cstdlib>
#include <map>

namespace engine::canvas {
namespace {

Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// Built on first use and shared afterwards. Lookup is exact, so "Red" is not found.
const std::map<std::string, Color>& namedColors() {
  static const std::map<std::string, Color> names = {
      {"aqua", rgb(0, 255, 255)},        {"black", rgb(0, 0, 0)},      {"blue", rgb(0, 0, 255)},
      {"brown", rgb(165, 42, 42)},       {"cyan", rgb(0, 255, 255)},   {"darkblue", rgb(0, 0, 160)},
      {"fuchsia", rgb(255, 0, 255)},     {"green", rgb(0, 128, 0)},    {"grey", rgb(128, 128, 128)},
      {"lightblue", rgb(173, 216, 230)}, {"lime", rgb(0, 255, 0)},     {"magenta", rgb(255, 0, 255)},
      {"maroon", rgb(128, 0, 0)},        {"navy", rgb(0, 0, 128)},     {"olive", rgb(128, 128, 0)},
      {"orange", rgb(255, 165, 0)},      {"purple", rgb(128, 0, 128)}, {"red", rgb(255, 0, 0)},
      {"silver", rgb(192, 192, 192)},    {"teal", rgb(0, 128, 128)},   {"white", rgb(255, 255, 255)},
      {"yellow", rgb(255, 255, 0)}};
  return names;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The look in force before a tag opened, with the kind of that tag so that a closing tag can be
// matched to it.
struct Look {
  enum class Tag { Color, Bold, Italic, Size } tag;
  Color color;
  bool bold;
  bool italic;
  int size;
};

}  // namespace

bool parseMarkupColor(const std::string& colorText, Color& out) {
  if (!colorText.empty() && colorText[0] == '#') {
    // Six digits, or eight with alpha; without alpha the colour is opaque. "#ff8000" gives 1,
    // 128/255, 0 and 1. The output is written only on success.
    if (colorText.size() != 7 && colorText.size() != 9) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < colorText.size(); i += 2) {
      int hi = hexDigit(colorText[i + 1]), lo = hexDigit(colorText[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c[i / 2] = (hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  auto it = namedColors().find(colorText);
  if (it == namedColors().end()) return false;
  out = it->second;
  return true;
}

std::vector<TextRun> parseRichText(const std::string& text, Color baseColor, int baseSize) {
  std::vector<TextRun> runs;
  std::vector<Look> stack;
  Color color = baseColor;
  bool bold = false, italic = false;
  int size = baseSize;
  std::string pending;

  // Text in the same look as the last run joins it, so "a<b></b>c" ends as the single run "ac".
  auto flush = [&] {
    if (pending.empty()) return;
    if (!runs.empty() && runs.back().color == color && runs.back().bold == bold && runs.back().italic == italic &&
        runs.back().fontSize == size)
      runs.back().text += pending;
    else
      runs.push_back({pending, color, bold, italic, size});
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      pending += text[i++];
      continue;
    }
    size_t close = text.find('>', i);
    // Without another '>' no later tag can be complete, so the rest is literal.
    if (close == std::string::npos) {
      pending += text.substr(i);
      break;
    }
    std::string tag = text.substr(i + 1, close - i - 1);
    bool understood = false;
    if (!tag.empty() && tag[0] == '/') {
      std::string name = tag.substr(1);
      Look::Tag kind{};
      bool known = true;
      if (name == "color")
        kind = Look::Tag::Color;
      else if (name == "b")
        kind = Look::Tag::Bold;
      else if (name == "i")
        kind = Look::Tag::Italic;
      else if (name == "size")
        kind = Look::Tag::Size;
      else
        known = false;
      // Only the innermost open tag can be closed. In "<b><i>x</b>" the closing tag stays in the
      // text and the look does not change.
      if (known && !stack.empty() && stack.back().tag == kind) {
        // Must come before the look is restored, or the pending text would take on the outer look.
        flush();
        color = stack.back().color;
        bold = stack.back().bold;
        italic = stack.back().italic;
        size = stack.back().size;
        stack.pop_back();
        understood = true;
      }
    } else if (tag.rfind("color=", 0) == 0) {
      Color c;
      std::string colorText = tag.substr(6);
      // The length check keeps a lone quote from counting as both the opening and the closing one.
      if (colorText.size() >= 2 && colorText.front() == '"' && colorText.back() == '"')
        colorText = colorText.substr(1, colorText.size() - 2);
      if (parseMarkupColor(colorText, c)) {
        flush();
        stack.push_back({Look::Tag::Color, color, bold, italic, size});
        color = c;
        understood = true;
      }
    } else if (tag == "b" || tag == "i") {
      flush();
      // Saves the look as it was before this tag; the new flag is set only afterwards.
      stack.push_back({tag == "b" ? Look::Tag::Bold : Look::Tag::Italic, color, bold, italic, size});
      (tag == "b" ? bold : italic) = true;
      understood = true;
    } else if (tag.rfind("size=", 0) == 0) {
      char* end = nullptr;
      long n = std::strtol(tag.c_str() + 5, &end, 10);
      // The whole value must be a number: "12px" stops at 'p' and is refused, and an empty value
      // parses as 0 and fails n > 0.
      if (end && *end == '\0' && n > 0 && n < 10000) {
        flush();
        stack.push_back({Look::Tag::Size, color, bold, italic, size});
        size = static_cast<int>(n);
        understood = true;
      }
    }
    if (understood) {
      i = close + 1;
    } else {
      // Only the '<' becomes literal and scanning resumes right after it, so a real tag further on
      // is still found: in "1 < 2 <b>x</b>" the first '<' is text and x is bold.
      pending += '<';
      ++i;
    }
  }
  // Emits the tail; a tag left open applies up to the end of the text.
  flush();
  return runs;
}

std::vector<TextRun> Text::runs() const {
  // Plain mode shows markup as typed, and empty text gives no runs in either mode.
  if (!richText)
    return text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{text, color, false, false, fontSize}};
  return parseRichText(text, color, fontSize);
}

std::string Text::plainText() const {
  std::string out;
  for (auto& r : runs()) out += r.text;
  return out;
}

}  // namespace engine::canvas
