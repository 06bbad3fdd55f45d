/*
 * Writes a scene object's current state as flat text lines that can be read or compared outside
 * the engine. dumpObject puts down the object's own lines first, then goes through its components
 * and passes each to describe, which tests it against the known types one after another. All lines
 * go through one Lines object into a single vector, so their order in the result is the order of
 * the calls. The small helpers at the top turn numbers, vectors, flags and clips into strings
 * beforehand.
 */
#include "app/ObjectDump.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "engine/anim/ParticleEmitter.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/SpriteWidget.h"
#include "engine/widgets/TextureWidget.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "platform/VersionUpdatePanel.h"
#include "scenes/sequencer/ModalObject.h"
#include "scenes/sequencer/ModalObjectManager.h"
#include "scenes/soundobjects/PickingManager.h"
#include "scenes/soundobjects/SoundObject.h"
#include "ui/AlertPanel.h"
#include "ui/PanelBase.h"

namespace app {

namespace {

// Prints at most three decimals and drops what carries no value: 1.5 gives "1.500" and then "1.5",
// while 2 gives "2.000", then "2." and finally "2".
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", v);
  std::string s = b;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  // The point stops the loop above, so the zeros of a whole number survive: 100 is cut to "100."
  // and not to "1".
  if (s.back() == '.') s.pop_back();
  // A small negative such as -0.0004 rounds to "-0.000" and is cut to "-0"; the sign is dropped so
  // it reads the same as zero.
  return s == "-0" ? "0" : s;
}
std::string vec(engine::Vec3 v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }
std::string flag(bool b) { return b ? "true" : "false"; }
std::string clipName(const engine::SoundClipPtr& c) { return c ? c->name() : "none"; }

// The short type name: the last part of the full name.
std::string shortName(const engine::Component& c) {
  // A full name without a dot is returned whole.
  std::string full = engine::typeFullName(c);
  auto dot = full.rfind('.');
  return dot == std::string::npos ? full : full.substr(dot + 1);
}

// A callable that appends to the caller's vector. It holds a reference, so the vector must outlive
// it; dumpObject declares the vector first for that reason.
class Lines {
 public:
  explicit Lines(std::vector<std::string>& out) : out_(out) {}
  // Prefix "Text.", key "fontSize" and value "22" give "Text.fontSize=22". The value goes in as it
  // is, so it may itself hold equals signs or line breaks; the first equals sign ends the name.
  void operator()(const std::string& prefix, const std::string& key, const std::string& value) {
    out_.push_back(prefix + key + "=" + value);
  }

 private:
  std::vector<std::string>& out_;
};

// The casts are separate tests, not an else chain, because the types derive from one another: an
// Image is also a Graphic and gets its color line as well as its sprite line. A new type needs
// just one more test here.
void describe(const engine::Component& c, Lines& line) {
  // The prefix is the component's own type, not the base type that matched, so a field found
  // through Selectable on a Button is written as "Button.interactable".
  const std::string p = shortName(c) + ".";
  line(p, "enabled", flag(c.enabled()));
  // The stored flag and the computed answer are written side by side, so a reader can see when the
  // two differ.
  if (auto* s = dynamic_cast<const engine::canvas::Selectable*>(&c)) {
    line(p, "interactable", flag(s->interactable));
    line(p, "isInteractable", flag(s->isInteractable()));
  }
  if (auto* t = dynamic_cast<const engine::canvas::Text*>(&c)) {
    line(p, "text", t->plainText());
    line(p, "fontSize", std::to_string(t->fontSize));
  }
  if (auto* g = dynamic_cast<const engine::canvas::Graphic*>(&c))
    line(p, "color",
         "(" + num(g->color.r) + ", " + num(g->color.g) + ", " + num(g->color.b) + ", " + num(g->color.a) + ")");
  if (auto* i = dynamic_cast<const engine::canvas::Image*>(&c)) {
    line(p, "sprite", i->sprite);
    // A picture set at run time (a download, an app's icon) is drawn in place of the sprite.
    if (i->texture) line(p, "texture", std::to_string(i->texture->width) + "x" + std::to_string(i->texture->height));
  }
  if (auto* f = dynamic_cast<const engine::canvas::InputField*>(&c)) {
    // A password stays unreadable in the dump as on the screen.
    const bool secret = f->contentType == engine::canvas::InputContentType::Password ||
                        f->contentType == engine::canvas::InputContentType::Pin;
    // For a secret field this repeats the displayText line below, and text() is not called at all.
    line(p, "text", secret ? f->displayText() : f->text());
    line(p, "displayText", f->displayText());
    line(p, "isFocused", flag(f->isFocused()));
  }
  if (auto* d = dynamic_cast<const engine::canvas::Dropdown*>(&c)) {
    std::string all;
    // Joins the options with bars, "A|B|C"; the index test keeps a bar from leading the list.
    for (size_t i = 0; i < d->options().size(); ++i) all += (i ? "|" : "") + d->options()[i];
    line(p, "options", all);
    line(p, "value", std::to_string(d->value()));
    // With nothing selected the line is still written, with an empty value.
    line(p, "selectedText", d->selectedText().value_or(""));
    line(p, "isExpanded", flag(d->isExpanded()));
  }
  if (auto* t = dynamic_cast<const engine::canvas::Toggle*>(&c)) line(p, "isOn", flag(t->isOn()));
  if (auto* e = dynamic_cast<const engine::SoundEmitter*>(&c)) {
    line(p, "clip", clipName(e->clip()));
    line(p, "isPlaying", flag(e->isPlaying()));
    line(p, "loop", flag(e->loop()));
    line(p, "volume", num(e->volume()));
    line(p, "time", num(e->time()));
  }
  if (auto* w = dynamic_cast<const engine::Widget*>(&c)) {
    line(p, "width", std::to_string(w->width()));
    line(p, "height", std::to_string(w->height()));
    line(p, "depth", std::to_string(w->depth));
    line(p, "alpha", num(w->finalAlpha()));
  }
  if (auto* s = dynamic_cast<const engine::SpriteWidget*>(&c)) line(p, "spriteName", s->spriteName());
  if (auto* t = dynamic_cast<const engine::TextureWidget*>(&c))
    line(p, "texture", t->texture() ? t->texture()->name : "none");
  if (auto* s = dynamic_cast<const engine::Slider*>(&c)) line(p, "value", num(s->value()));
  if (auto* b = dynamic_cast<const engine::BoxCollider*>(&c)) line(p, "size", vec(b->size));
  if (auto* e = dynamic_cast<const engine::ParticleEmitter*>(&c)) {
    line(p, "emission", flag(e->emissionEnabled()));
    line(p, "particleCount", std::to_string(e->particleCount()));
  }
  if (auto* a = dynamic_cast<const Qerto::Framework::UI::AlertPanel*>(&c)) {
    line(p, "curretAlertType", Qerto::Framework::UI::alertTypeName(a->curretAlertType));
    // Unset labels are skipped but the slot numbers are kept, so labels[2] is still called that
    // when labels[1] is missing.
    for (size_t i = 0; i < a->labels.size(); ++i)
      if (auto* l = a->labels[i].get()) line(p, "labels[" + std::to_string(i) + "]", l->plainText());
  }
  if (auto* panel = dynamic_cast<const Qerto::Framework::UI::PanelBase*>(&c)) {
    line(p, "startsHidden", flag(panel->startsHidden));
    // Being active is not enough: a panel whose own x scale is zero also counts as not shown. The
    // flag is the object's own, so an inactive parent does not change it.
    line(p, "shown", flag(panel->object().activeSelf() && panel->transform().localScale().x > 0));
  }
  if (auto* update = dynamic_cast<const Qerto::Framework::UI::VersionUpdatePanel*>(&c)) line(p, "link", update->link);
  if (auto* so = dynamic_cast<const SoundObject*>(&c)) {
    line(p, "recording", flag(so->recording));
    line(p, "normalSound", clipName(so->normalSound));
    line(p, "orchestralSound", clipName(so->orchestralSound));
    line(p, "recordedAudioClip", clipName(so->recordedAudioClip));
  }
  if (auto* pm = dynamic_cast<const PickingManager*>(&c)) {
    // The enum's number picks the name, so the entries must stay in the order of the enum's
    // values, and a new mode needs its entry here.
    static const char* names[] = {"Orquestra", "Normal", "Record", "Playback"};
    line(p, "pickingMode", names[static_cast<int>(pm->pickingMode)]);
  }
  if (auto* mo = dynamic_cast<const ModalObject*>(&c)) {
    // Indexed by the enum's number, like the picking modes above, and bound to the same order
    // rule.
    static const char* forms[] = {"Normal", "High", "Low", "Short", "Long"};
    line(p, "mode", forms[static_cast<int>(mo->mode)]);
    line(p, "inSidebar", flag(mo->inSidebar));
  }
  if (auto* m = dynamic_cast<const ModalObjectManager*>(&c)) {
    line(p, "playing", flag(m->playing));
    // Unset entries are skipped. Testing whether names is empty, instead of an index, avoids a
    // leading bar when the first entry is one of those.
    std::string names;
    for (auto& r : m->playList)
      if (r) names += (names.empty() ? "" : "|") + r->object().name();
    line(p, "playList", names);
    line(p, "instructionsShown", flag(m->instructionsShown));
  }
}

// A toolkit widget's rectangle as the widget camera shows it: "(left, bottom, width, height)".
std::optional<std::string> widgetScreenRect(const engine::SceneObject& object) {
  const auto* w = object.getComponent<engine::Widget>();
  if (!w) return std::nullopt;
  const engine::Camera* cam = nullptr;
  // The widget event camera's own camera comes first and the world's main camera is the fallback.
  // With neither, there is no rectangle and dumpObject leaves the line out.
  if (auto* ec = object.world().findObjectOfType<engine::WidgetEventCamera>()) cam = ec->camera();
  if (!cam) cam = engine::Camera::main(object.world());
  if (!cam) return std::nullopt;
  const engine::Vec3 centre = object.transform().position();
  const engine::Vec3 scale = object.transform().lossyScale();
  // Half the widget's size in world units, taking the position as its centre. The absolute value
  // keeps a mirrored widget's size positive: width 100 at scale -2 gives a half width of 100.
  const engine::Vec3 half{std::abs(w->width() * scale.x) / 2, std::abs(w->height() * scale.y) / 2, 0};
  const engine::Vec3 a = cam->worldToScreenPoint(centre - half), b = cam->worldToScreenPoint(centre + half);
  // Works whichever way round the corners land on the screen: (300, 200) and (100, 260) give
  // "(100, 200, 200, 60)".
  return "(" + num(std::min(a.x, b.x)) + ", " + num(std::min(a.y, b.y)) + ", " + num(std::abs(b.x - a.x)) + ", " +
         num(std::abs(b.y - a.y)) + ")";
}

}  // namespace

std::vector<std::string> dumpObject(const engine::SceneObject& object) {
  std::vector<std::string> out;
  Lines line(out);
  // The object's own lines carry no prefix, which sets them apart from the "Type.field" lines of
  // its components.
  line("", "path", object.path());
  line("", "tag", object.tag());
  line("", "activeSelf", flag(object.activeSelf()));
  line("", "activeInHierarchy", flag(object.activeInHierarchy()));
  line("", "localPosition", vec(object.transform().localPosition()));
  line("", "position", vec(object.transform().position()));
  line("", "localScale", vec(object.transform().localScale()));
  // The canvas rectangle takes precedence and the widget one is tried next; an object that is
  // neither gets no screenRect line.
  if (auto space = engine::canvas::elementSpace(object)) {
    auto r = space->screenRect();
    line("", "screenRect",
         "(" + num(r.min.x) + ", " + num(r.min.y) + ", " + num(r.width()) + ", " + num(r.height()) + ")");
  } else if (auto r = widgetScreenRect(object)) {
    line("", "screenRect", *r);
  }
  line("", "children", std::to_string(object.childCount()));
  for (auto& c : object.components()) {
    // Components that no longer count as alive are left out, so there may be fewer "component"
    // lines than entries in components().
    if (!c->isAliveForRefs()) continue;
    // Opens the component's group of lines. Two components of the same type share a prefix, and
    // this line is what separates their fields.
    line("", "component", shortName(*c));
    describe(*c, line);
  }
  return out;
}

}  // namespace app
