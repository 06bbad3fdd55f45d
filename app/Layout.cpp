/*
 * Builds user interface objects in code, both canvas elements and atlas widgets. The small
 * builders create an object, place it and add components, and the larger ones are put together
 * from them: a labelled button starts as a plain button, which in turn uses the element, image and
 * text builders. Most return the main component, so the caller can go on adjusting it. Caption
 * colours on buttons are not passed in but worked out from the button's colour.
 */
#include "app/Layout.h"

#include <algorithm>
#include <cmath>

#include "app/AssetLibrary.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/Canvas.h"
#include "localization/QertoLocalize.h"
#include "ui/ButtonScale.h"
#include "ui/ButtonSound.h"
#include "ui/InputFieldOnValueChangeSound.h"

namespace app::layout {

using engine::Vec2;

// Uses one anchor for both corners, so the size stays fixed when the parent's changes, and
// position means the centre: position (100, 50) with size (40, 20) gives the corners (80, 40) and
// (120, 60).
engine::SceneObject& element(engine::World& w, const std::string& name, engine::SceneObject& parent, Vec2 anchor,
                             Vec2 position, Vec2 size) {
  auto& o = w.create(name, &parent);
  auto& rt = o.addComponent<engine::canvas::RectTransform>();
  rt.place(anchor, anchor, position - size * 0.5f, position + size * 0.5f);
  return o;
}

// Anchors to opposite corners of the parent and so follows its size; the margin is added at the
// lower corner and taken off at the upper one to shrink the element on all four sides.
engine::SceneObject& stretch(engine::World& w, const std::string& name, engine::SceneObject& parent, float margin) {
  auto& o = w.create(name, &parent);
  auto& rt = o.addComponent<engine::canvas::RectTransform>();
  rt.place({0, 0}, {1, 1}, {margin, margin}, {-margin, -margin});
  return o;
}

namespace {

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. Channels are made linear
// before they are weighted, and alpha plays no part.
float luminance(engine::Color c) {
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

}  // namespace

engine::Color readableOn(engine::Color background) {
  const float l = luminance(background);
  // Contrast ratios, the lighter luminance plus 0.05 over the darker plus 0.05; 1.05 is that sum
  // for white. On black, white reaches 1.05 / 0.05 = 21 and is chosen. A tie goes to white.
  const float onWhite = 1.05f / (l + 0.05f), onInk = (l + 0.05f) / (luminance(kInk) + 0.05f);
  return onWhite >= onInk ? engine::Color{1, 1, 1, 1} : kInk;
}

// Replaces the element's placement: full height, with the margin at left and right only. The
// object must already have a RectTransform, as those made by stretch() do.
void inset(engine::SceneObject& o, float margin) {
  o.getComponent<engine::canvas::RectTransform>()->place({0, 0}, {1, 1}, {margin, 0}, {-margin, 0});
}

engine::canvas::Image& image(engine::SceneObject& o, engine::Color color, const std::string& sprite) {
  auto& img = o.addComponent<engine::canvas::Image>();
  img.color = color;
  img.sprite = sprite;
  // The rounded frames keep their corners at any size.
  if (sprite == "PanelBackground" || sprite == "ButtonBackground" || sprite == "InputBackground")
    img.type = engine::canvas::ImageType::Sliced;
  return img;
}

engine::canvas::Text& text(engine::World& w, const std::string& name, engine::SceneObject& parent,
                           const std::string& content, int size, engine::Color color,
                           engine::canvas::TextAlignment alignment) {
  auto& o = stretch(w, name, parent);
  auto& t = o.addComponent<engine::canvas::Text>();
  t.text = content;
  t.fontSize = size;
  t.color = color;
  t.alignment = alignment;
  // The text covers its whole parent, so as a raycast target it would catch the clicks meant for
  // the button or field below it.
  t.raycastTarget = false;
  return t;
}

engine::canvas::Button& button(engine::World& w, const std::string& name, engine::SceneObject& parent, Vec2 anchor,
                               Vec2 position, Vec2 size, engine::Color color, const std::string& caption,
                               std::function<void()> onClick) {
  auto& o = element(w, name, parent, anchor, position, size);
  auto& bg = image(o, color, "ButtonBackground");
  auto& b = o.addComponent<engine::canvas::Button>();
  b.targetGraphic = engine::Ref<engine::canvas::Graphic>(&bg);
  o.addComponent<Qerto::Framework::UI::ButtonScale>();
  auto& sound = o.addComponent<Qerto::Framework::UI::ButtonSound>();
  sound.audioClip = AssetLibrary::clip("ButtonClick");
  // An empty caption creates no label at all, which labelledButton() uses to add one of its own.
  if (!caption.empty()) text(w, "Label", o, caption, 26, readableOn(color));
  // An empty function is not subscribed, because calling an empty std::function throws.
  if (onClick) b.onClick.subscribe(std::move(onClick));
  return b;
}

engine::canvas::Button& labelledButton(engine::World& w, const std::string& name, engine::SceneObject& parent,
                                       Vec2 anchor, Vec2 position, Vec2 size, engine::Color color,
                                       const std::string& icon, const std::string& key, std::function<void()> onClick,
                                       int fontSize) {
  auto& b = button(w, name, parent, anchor, position, size, color, "", std::move(onClick));
  const engine::Color ink = readableOn(color);
  // The icon's column is as wide as the button is high, up to 64. At height 50 it spans 4 to 54
  // from the left edge, and the label starts at 56.
  const float iconWidth = icon.empty() ? 0 : std::min(size.y, 64.0f);
  if (!icon.empty()) {
    auto& symbol = element(w, "Icon", b.object(), {0, 0.5f}, {iconWidth / 2 + 4, 0}, {iconWidth, size.y});
    auto& t = symbol.addComponent<engine::canvas::Text>();
    t.text = icon;
    t.fontSize = static_cast<int>(std::min(size.y * 0.5f, 34.0f));
    t.color = ink;
    t.alignment = engine::canvas::TextAlignment::MiddleCenter;
    t.raycastTarget = false;
  }
  auto& label =
      text(w, "Label", b.object(), "", fontSize, ink,
           icon.empty() ? engine::canvas::TextAlignment::MiddleCenter : engine::canvas::TextAlignment::MiddleLeft);
  // Overrides the full stretch that text() gave the label. Without an icon the width is 0, which
  // leaves a margin of 6 on the left and 8 on the right.
  label.object().getComponent<engine::canvas::RectTransform>()->place({0, 0}, {1, 1}, {iconWidth + 6, 0}, {-8, 0});
  // The label is created empty and gets only its key here, so the caller passes a localization key
  // and not the words to show.
  label.object().addComponent<Qerto::Framework::Localization::QertoLocalize>().key = key;
  return b;
}

// Makes a field of fixed size, placed from the parent's centre, with separate texts for the typed
// content and the placeholder.
engine::canvas::InputField& input(engine::World& w, const std::string& name, engine::SceneObject& parent, Vec2 position,
                                  const std::string& placeholder, bool password) {
  auto& o = element(w, name, parent, {0.5f, 0.5f}, position, {420, 64});
  image(o, {1, 1, 1, 1}, "InputBackground");
  auto& field = o.addComponent<engine::canvas::InputField>();
  if (password) field.contentType = engine::canvas::InputContentType::Password;
  auto& shown = text(w, "Text", o, "", 26, kInk, engine::canvas::TextAlignment::MiddleLeft);
  auto& hint = text(w, "Placeholder", o, placeholder, 26, kHint, engine::canvas::TextAlignment::MiddleLeft);
  // One line each, kept inside the field's box.
  o.addComponent<engine::canvas::RectMask>();
  // Both texts get the same padding and no wrapping, so typed text begins exactly where the
  // placeholder did.
  for (auto* t : {&shown, &hint}) {
    inset(t->object(), kFieldPadding);
    t->wrap = false;
  }
  field.textComponent = engine::Ref<engine::canvas::Text>(&shown);
  field.placeholder = engine::Ref<engine::canvas::Text>(&hint);
  o.addComponent<Qerto::Framework::UI::InputFieldOnValueChangeSound>().audioClip = AssetLibrary::clip("KeyClick");
  return field;
}

engine::SpriteWidget& sprite(engine::World& w, const std::string& name, engine::SceneObject* parent,
                             const engine::AtlasPtr& atlas, const std::string& spriteName, engine::Vec3 position,
                             int depth) {
  auto& o = w.create(name, parent);
  o.transform().setLocalPosition(position);
  auto& s = o.addComponent<engine::SpriteWidget>();
  s.setAtlas(atlas);
  s.setSpriteName(spriteName);
  s.depth = depth;
  s.color = {1, 1, 1, 1};
  // The size comes from the atlas entry, so atlas and name must be set first. If the name yields
  // no sprite, the widget keeps its initial size.
  if (const auto* sp = s.sprite()) s.setSize(sp->width, sp->height);
  return s;
}

engine::WidgetButton& widgetButton(engine::World& w, const std::string& name, engine::SceneObject* parent,
                                   const engine::AtlasPtr& atlas, const std::string& spriteName, engine::Vec3 position,
                                   std::function<void()> onClick, int depth) {
  auto& s = sprite(w, name, parent, atlas, spriteName, position, depth);
  // Switched on here because sprite() leaves it alone, so plain pictures do not ask for input.
  s.receivesInput = true;
  auto& b = s.object().addComponent<engine::WidgetButton>();
  auto& click = s.object().addComponent<engine::SoundEmitter>();
  click.setClip(AssetLibrary::clip("ButtonClick"));
  // The handler keeps a pointer to the emitter, which sits on the same object as the button;
  // removing the emitter alone would leave the handler with a dangling pointer.
  auto* c = &click;
  b.clicked.subscribe([c] { c->play(); });
  if (onClick) b.clicked.subscribe(std::move(onClick));
  return b;
}

}  // namespace app::layout
