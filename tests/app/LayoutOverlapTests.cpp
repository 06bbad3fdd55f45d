#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/AssetCatalog.h"
#include "tests/app/AppRun.h"

// Every control and figure a child can press, in every play state: big enough for a small finger,
// clear of the others and of the frame's edges, in the window pixels of a 16:9, a 4:3 and a 21:9
// window. The window letter-boxes the 1280 x 720 frame at any size (the play pictures hold the
// frame's place in each window), so the rectangles are the frame's scaled into that place.
namespace {

using apptest::AppRunner;
using apptest::kStartUp;

struct Rect {
  std::string path;
  double left, bottom, width, height;
};

std::vector<Rect> rects(const std::string& out) {
  std::vector<Rect> all;
  std::istringstream in(out);
  std::string line, path;
  for (; std::getline(in, line);) {
    const auto at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    if (line.compare(at, 5, "path=") == 0) path = line.substr(at + 5);
    Rect r{path, 0, 0, 0, 0};
    if (std::sscanf(line.c_str() + at, "screenRect=(%lf, %lf, %lf, %lf)", &r.left, &r.bottom, &r.width, &r.height) == 4)
      all.push_back(r);
  }
  return all;
}

// A window size and where the 1280 x 720 frame sits in it (window pixels from the top-left):
// scaled whole, bars on the longer side.
struct Screen {
  int width, height;
  double frameLeft, frameTop, frameWidth, frameHeight;
};
constexpr Screen kScreens[] = {
    {1280, 720, 0, 0, 1280, 720}, {1024, 768, 0, 96, 1024, 576}, {2560, 1080, 320, 0, 1920, 1080}};

// A rectangle of the frame (origin bottom-left) as the window shows it.
Rect onScreen(const Rect& r, const Screen& s) {
  const double scale = s.frameWidth / 1280;
  return {r.path, s.frameLeft + r.left * scale, s.frameTop + (720 - r.bottom - r.height) * scale, r.width * scale,
          r.height * scale};
}

void expectClearOfEachOther(const std::vector<Rect>& frameRects, size_t expected) {
  ASSERT_EQ(frameRects.size(), expected);
  for (const auto& r : frameRects) EXPECT_GE(std::min(r.width, r.height), 96) << r.path;
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
    const double margin = 8 * screen.frameWidth / 1280;
    std::vector<Rect> all;
    for (const auto& r : frameRects) all.push_back(onScreen(r, screen));
    ASSERT_TRUE(screen.frameLeft + screen.frameWidth <= screen.width &&
                screen.frameTop + screen.frameHeight <= screen.height);
    // Clear of the frame's edges, so never under a bar (in window pixels `bottom` is the top edge).
    for (const auto& r : all)
      EXPECT_TRUE(r.left >= screen.frameLeft + margin && r.bottom >= screen.frameTop + margin &&
                  r.left + r.width <= screen.frameLeft + screen.frameWidth - margin &&
                  r.bottom + r.height <= screen.frameTop + screen.frameHeight - margin)
          << r.path << " at (" << r.left << ", " << r.bottom << ", " << r.width << ", " << r.height << ")";
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const auto &a = all[i], &b = all[j];
        const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                           a.bottom + a.height <= b.bottom || b.bottom + b.height <= a.bottom;
        EXPECT_TRUE(apart) << a.path << " overlaps " << b.path;
      }
  }
}

std::string dumps(const std::vector<std::string>& paths) {
  std::string s;
  for (const auto& p : paths) s += "dump \"" + p + "\"\n";
  return s;
}

TEST(LayoutOverlap, MenuControls) {
  AppRunner app;
  auto r = app.run(std::string(kStartUp) +
                   dumps({"Menu/SoundObjectsButton", "Menu/SequencerButton", "Menu/MoreAppsButton"}) + "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  expectClearOfEachOther(rects(r.out), 3);
}

TEST(LayoutOverlap, SoundObjectsWithTheirRecordPanels) {
  std::vector<std::string> paths{"BackButton", "Modes/01 Normal", "Modes/02 Orchestra", "Modes/03 Record",
                                 "Modes/04 Playback"};
  for (const auto& f : app::assets::kFigures) {
    paths.push_back("SoundObjects/" + std::string(f.name));
    paths.push_back("SoundObjects/" + std::string(f.name) + "/PanelHolder/RecPanel/RecordButton");
  }
  AppRunner app;
  auto r = app.run(std::string(kStartUp) + "click Menu/SoundObjectsButton\nwait 1\nclick \"Modes/03 Record\"\n" +
                   dumps(paths) + "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("RecordButton\n  tag=Untagged\n  activeSelf=true\n  activeInHierarchy=true"), std::string::npos)
      << "the record panels are shown";
  expectClearOfEachOther(rects(r.out), paths.size());
}

TEST(LayoutOverlap, SequencerEmptyWithShapesAndPlaying) {
  const std::vector<std::string> controls{
      "BackButton",       "Buttons/FormNormal", "Buttons/FormHigh", "Buttons/FormLow",  "Buttons/FormShort",
      "Buttons/FormLong", "Buttons/Play",       "Buttons/Reset",    "Buttons/ScrollUp", "Buttons/ScrollDown"};
  std::vector<std::string> sidebar;
  for (const auto& s : app::assets::kShapes) sidebar.push_back("Scroll/Sidebar/" + std::string(s.name));
  std::vector<std::string> empty = controls;
  empty.insert(empty.end(), sidebar.begin(), sidebar.end());
  // Three shapes taken out to the timeline, the others closed up in the sidebar.
  std::vector<std::string> placed = controls;
  for (const char* s : {"Timeline/Circle", "Timeline/Star", "Timeline/Moon"}) placed.push_back(s);
  for (const char* s : {"Square", "Triangle", "Heart", "Diamond", "Drop"})
    placed.push_back("Scroll/Sidebar/" + std::string(s));
  AppRunner app;
  auto r = app.run(std::string(kStartUp) + "click Menu/SequencerButton\nwait 0.5\n" + dumps(empty) +
                   "drag Scroll/Sidebar/Circle 300 200\nclick Buttons/FormLong\n"
                   "drag Scroll/Sidebar/Star 560 480\nclick Buttons/FormHigh\n"
                   "drag Scroll/Sidebar/Moon 820 300\nclick Buttons/FormLow\n"
                   "expect-log Scene 3 laid out\n" +
                   dumps(placed) + "click Buttons/Play\nwait 2\n" + dumps(placed) + "quit\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  auto all = rects(r.out);
  ASSERT_EQ(all.size(), empty.size() + 2 * placed.size());
  SCOPED_TRACE("empty");
  expectClearOfEachOther({all.begin(), all.begin() + static_cast<long>(empty.size())}, empty.size());
  SCOPED_TRACE("with shapes");
  expectClearOfEachOther(
      {all.begin() + static_cast<long>(empty.size()), all.begin() + static_cast<long>(empty.size() + placed.size())},
      placed.size());
  SCOPED_TRACE("playing");
  expectClearOfEachOther({all.begin() + static_cast<long>(empty.size() + placed.size()), all.end()}, placed.size());
}

}  // namespace
