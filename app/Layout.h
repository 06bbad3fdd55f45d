#pragma once

#include <functional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/widgets/Atlas.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/WidgetButton.h"

// Small builders the scene layouts share: canvas elements placed by anchors, and toolkit widgets.
namespace app::layout {

// The frame every layout is made for; the window scales it, the headless runner uses it as is.
inline constexpr engine::Vec2 kReferenceResolution{1280, 720};

// Child-friendly colours.
inline constexpr engine::Color kPanelColor{1.0f, 0.97f, 0.88f, 1};
inline constexpr engine::Color kInk{0.13f, 0.13f, 0.13f, 1};
inline constexpr engine::Color kOrange{1.0f, 0.65f, 0.15f, 1};
inline constexpr engine::Color kGreen{0.30f, 0.69f, 0.31f, 1};
inline constexpr engine::Color kRed{0.80f, 0.16f, 0.15f, 1};
inline constexpr engine::Color kBlue{0.16f, 0.71f, 0.96f, 1};

// An element of the given size centred at an offset from its anchor point (0..1 of the parent).
engine::SceneObject& element(engine::World& w, const std::string& name, engine::SceneObject& parent,
                             engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
// Dark variants for texts on the light panels.
inline constexpr engine::Color kDarkBlue{0.03f, 0.35f, 0.55f, 1};
inline constexpr engine::Color kDarkGreen{0.12f, 0.42f, 0.13f, 1};
inline constexpr engine::Color kDarkRed{0.62f, 0.10f, 0.09f, 1};
inline constexpr engine::Color kDarkOrange{0.62f, 0.33f, 0.0f, 1};
// A field's hint: grey, yet readable on white.
inline constexpr engine::Color kHint{0.40f, 0.40f, 0.40f, 1};

// Ink or white, whichever reads better on the colour.
engine::Color readableOn(engine::Color background);

// Space between a field's edge and its text.
inline constexpr float kFieldPadding = 16;

// Insets an element that fills its parent by the margin on the left and right.
void inset(engine::SceneObject& o, float margin);
// An element that fills its parent, inset by the margin on every side.
engine::SceneObject& stretch(engine::World& w, const std::string& name, engine::SceneObject& parent, float margin = 0);

engine::canvas::Image& image(engine::SceneObject& o, engine::Color color, const std::string& sprite = "");
engine::canvas::Text& text(engine::World& w, const std::string& name, engine::SceneObject& parent,
                           const std::string& content, int size, engine::Color color = kInk,
                           engine::canvas::TextAlignment alignment = engine::canvas::TextAlignment::MiddleCenter);
// A button with a background picture and, when given, a caption; the action runs on a click.
engine::canvas::Button& button(engine::World& w, const std::string& name, engine::SceneObject& parent,
                               engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, engine::Color color,
                               const std::string& caption, std::function<void()> onClick);
// A button a parent reads: a symbol as its icon at the left and a localized label (the key in
// the general sheet) beside it, in the colour that reads best on the button.
engine::canvas::Button& labelledButton(engine::World& w, const std::string& name, engine::SceneObject& parent,
                                       engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                                       engine::Color color, const std::string& icon, const std::string& key,
                                       std::function<void()> onClick, int fontSize = 22);
engine::canvas::InputField& input(engine::World& w, const std::string& name, engine::SceneObject& parent,
                                  engine::Vec2 position, const std::string& placeholder, bool password);

// A toolkit sprite at a world position under the widget camera, sized as its sprite.
engine::SpriteWidget& sprite(engine::World& w, const std::string& name, engine::SceneObject* parent,
                             const engine::AtlasPtr& atlas, const std::string& spriteName, engine::Vec3 position,
                             int depth = 0);
// A toolkit button: a sprite that takes the pointer and runs the action on a click.
engine::WidgetButton& widgetButton(engine::World& w, const std::string& name, engine::SceneObject* parent,
                                   const engine::AtlasPtr& atlas, const std::string& spriteName, engine::Vec3 position,
                                   std::function<void()> onClick, int depth = 10);

}  // namespace app::layout
