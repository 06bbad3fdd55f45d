#pragma once

#include <array>
#include <string>
#include <string_view>

// What the asset generator draws and sounds and what the scene layouts load: one table, so a
// layout never asks for an asset the generator does not make.
namespace app::assets {

struct Rgb {
  unsigned char r, g, b;
};

struct Figure {
  std::string_view name;
  Rgb color;
  double baseHz;  // pitch of the normal sound
  double normalSeconds;
  double orchestralSeconds;
  double sampleSeconds;
};

// The tappable figures of the sound-object scene.
inline constexpr std::array<Figure, 6> kFigures{{
    {"Drum", {236, 64, 122}, 110.0, 1.0, 1.6, 1.2},
    {"Bell", {255, 193, 7}, 880.0, 1.2, 2.0, 1.0},
    {"Frog", {76, 175, 80}, 196.0, 0.8, 1.4, 1.1},
    {"Bird", {3, 169, 244}, 660.0, 0.9, 1.8, 1.3},
    {"Cat", {255, 112, 67}, 330.0, 1.1, 1.7, 0.9},
    {"Whale", {126, 87, 194}, 147.0, 1.5, 2.2, 1.4},
}};
inline constexpr int kFigureFrames = 4;
inline constexpr int kFigureSize = 128;

inline std::string figureSprite(std::string_view figure, int frame) {
  return std::string(figure) + "_" + std::to_string(frame);
}
// The figure's pose while it records: the cell after its animation's frames, not one of them.
inline std::string figureRecordingSprite(std::string_view figure) { return std::string(figure) + "_rec"; }

struct NoteShape {
  std::string_view name;
  Rgb color;
  double hz;
};

// The note shapes of the sequencer's sidebar.
inline constexpr std::array<NoteShape, 8> kShapes{{
    {"Circle", {244, 67, 54}, 261.63},
    {"Square", {255, 152, 0}, 293.66},
    {"Triangle", {255, 235, 59}, 329.63},
    {"Star", {139, 195, 74}, 349.23},
    {"Heart", {233, 30, 99}, 392.00},
    {"Diamond", {0, 188, 212}, 440.00},
    {"Moon", {63, 81, 181}, 493.88},
    {"Drop", {156, 39, 176}, 523.25},
}};

// The five forms in the order of the shapes' clips: normal, high, low, short, long. The sprite of
// a form is the shape's name followed by the suffix; pitch and length follow the form.
struct ShapeForm {
  std::string_view suffix;
  int width;
  int height;
  double pitch;    // times the shape's own pitch
  double seconds;  // length of the clip
};
inline constexpr std::array<ShapeForm, 5> kForms{{
    {"_n", 112, 112, 1.0, 0.8},
    {"_a", 96, 160, 2.0, 0.8},
    {"_g", 176, 96, 0.5, 0.8},
    {"_c", 96, 112, 1.0, 0.35},
    {"_l", 224, 112, 1.0, 1.6},
}};

// Sprites of the play scenes' controls (atlas "Controls") and their sizes.
struct ControlSprite {
  std::string_view name;
  int width;
  int height;
  Rgb color;
};
inline constexpr std::array<ControlSprite, 25> kControls{{
    {"ModeNormal", 112, 112, {255, 202, 40}}, {"ModeOrchestra", 112, 112, {171, 71, 188}},
    {"ModeRecord", 112, 112, {239, 83, 80}},  {"ModePlayback", 112, 112, {102, 187, 106}},
    {"Back", 96, 96, {120, 144, 156}},        {"Play", 112, 112, {76, 175, 80}},
    {"Stop", 112, 112, {239, 83, 80}},        {"Glow", 128, 128, {255, 238, 88}},
    {"Reset", 104, 104, {255, 112, 67}},      {"ScrollUp", 96, 96, {41, 182, 246}},
    {"ScrollDown", 96, 96, {41, 182, 246}},   {"FormHigh", 96, 96, {255, 238, 88}},
    {"FormLow", 96, 96, {92, 107, 192}},      {"FormShort", 96, 96, {38, 198, 218}},
    {"FormLong", 96, 96, {236, 64, 122}},     {"FormNormal", 96, 96, {156, 204, 101}},
    {"RecordButton", 96, 96, {229, 57, 53}},  {"SliderBack", 120, 16, {224, 224, 224}},
    {"SliderFront", 120, 16, {229, 57, 53}},  {"Playhead", 8, 560, {255, 23, 68}},
    {"Cross", 48, 48, {255, 255, 255}},       {"Target", 120, 120, {255, 255, 255}},
    {"MenuSounds", 360, 360, {255, 167, 38}}, {"MenuSequencer", 360, 360, {66, 165, 245}},
    {"MoreApps", 96, 96, {126, 87, 194}},
}};

// Canvas pictures of the platform UI ("Sprites/<name>", and "<name>@2x" at twice the pixels). The
// first three are rounded frames drawn sliced: their corners of kFrameBorder pixels keep their
// size, the rest stretches ("Sprites/Borders.txt" lists the borders).
inline constexpr int kFrameBorder = 16;
inline constexpr std::array<ControlSprite, 7> kUiSprites{{
    {"PanelBackground", 64, 64, {255, 248, 225}},
    // White, so that a button's colour is its tint.
    {"ButtonBackground", 64, 64, {255, 255, 255}},
    {"InputBackground", 64, 64, {255, 255, 255}},
    {"AccessIcon", 64, 64, {41, 182, 246}},
    {"SplashLogo", 256, 256, {212, 0, 150}},
    {"AppIcon", 128, 128, {255, 167, 38}},
    {"Trophy", 128, 128, {255, 193, 7}},
}};

// Whole pictures of the play scenes ("Textures/<name>"): the sequencer's instructions and the
// cursors of the four play modes.
inline constexpr std::array<ControlSprite, 7> kTextures{{
    {"Instructions", 320, 160, {255, 255, 255}},
    {"InstructionsVolume", 200, 260, {255, 255, 255}},
    {"TargetInstructions", 220, 120, {255, 255, 255}},
    {"CursorOrchestra", 32, 32, {171, 71, 188}},
    {"CursorNormal", 32, 32, {255, 202, 40}},
    {"CursorRecord", 32, 32, {239, 83, 80}},
    {"CursorPlayback", 32, 32, {102, 187, 106}},
}};

// Short sounds of the platform UI ("Sounds/<name>").
inline constexpr std::array<std::string_view, 10> kUiSounds{"PanelShow",  "PanelHide",  "AlertProgress", "AlertSuccess",
                                                            "AlertError", "AlertNone",  "KeyClick",      "ButtonClick",
                                                            "SplashWipe", "SplashTitle"};

// The sounds of a figure.
inline std::string figureSound(std::string_view figure, std::string_view kind) {
  return std::string(figure) + "_" + std::string(kind);
}

}  // namespace app::assets
