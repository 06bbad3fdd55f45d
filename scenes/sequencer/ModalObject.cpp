/*
 * Carries a shape between sidebar and timeline and keeps its picture, sound and form in step.
 * Presses and releases arrive at OnPressed, which compares the shape's viewport x with 0.8: a
 * release to the left joins the manager's play list, one to the right can go back through
 * PlaceInSidebar. The five form methods all end in applyShape, which reports the change to the
 * manager. Each frame, update sets the volume from the shape's height and lets wiggle shake it
 * while it sounds. onCreate finds the sprite that the other methods use, and they test it for
 * null.
 */
#include "scenes/sequencer/ModalObject.h"

#include <any>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/widgets/Table.h"
#include "engine/widgets/WidgetEventCamera.h"
#include "scenes/sequencer/ModalObjectManager.h"

using engine::Log;

namespace {

// Empty until setCurrent is given a shape, and emptied again by the reset registered below, so
// users of current() test for null.
engine::Ref<ModalObject> currentShape;

// Only the side effect of this initializer matters: it registers the reset while statics are being
// initialized.
const bool modalObjectRegistered = [] {
  engine::StaticState::registerReset([] { currentShape.reset(); });
  return true;
}();

const char* boolText(bool b) { return b ? "True" : "False"; }

void repositionTable(ModalObjectManager* m) {
  if (m && m->table) m->table->reposition();
}

}  // namespace

ModalObject* ModalObject::current() { return currentShape.get(); }
void ModalObject::setCurrent(ModalObject* shape) { currentShape = engine::Ref<ModalObject>(shape); }

ModalObject::ModalObject() {
  // The pointer form of any_cast yields null on another type, so an argument that is not a bool is
  // ignored instead of throwing.
  exposeWithArgument("OnPress", [this](const std::any& a) {
    if (auto* b = std::any_cast<bool>(&a)) OnPressed(*b);
  });
  exposeWithArgument("OnDrag", [this](const std::any& a) {
    if (auto* d = std::any_cast<engine::Vec2>(&a)) OnDragged(*d);
  });
  expose("HighShape", [this] { HighShape(); });
  expose("LowShape", [this] { LowShape(); });
  expose("ShortShape", [this] { ShortShape(); });
  expose("LongShape", [this] { LongShape(); });
  expose("NormalShape", [this] { NormalShape(); });
  expose("ResetNormalShape", [this] { ResetNormalShape(); });
  expose("NormalSide", [this] { NormalSide(); });
  expose("PlaceInSidebar", [this] { PlaceInSidebar(); });
  expose("Play", [this] { Play(); });
}

// Asked for several times a frame. An object's first emitter stays its first until it is
// destroyed, since components are only ever added after the others.
engine::SoundEmitter* ModalObject::emitter() const {
  if (engine::SoundEmitter* e = emitter_.get()) return e;
  engine::SoundEmitter* e = object().getComponent<engine::SoundEmitter>();
  emitter_ = engine::Ref<engine::SoundEmitter>(e);
  return e;
}

void ModalObject::onCreate() {
  sprite = engine::Ref<engine::SpriteWidget>(object().getComponentInChildren<engine::SpriteWidget>());
  if (auto* e = emitter()) e->setClip(audioClips[0]);
  // The test comes before the cast because a negative count turned into size_t would ask for an
  // enormous buffer.
  samples.assign(qSamples > 0 ? static_cast<size_t>(qSamples) : 0, 0.0f);
}

void ModalObject::onFirstActivation() {
  repositionTable(ModalObjectManager::Instance());
  engine::SpriteWidget* s = sprite.get();
  if (!s) {
    Log::error("ModalObject '" + object().name() + "' has no sprite widget");
    return;
  }
  s->makePixelPerfect();
  // Read after makePixelPerfect, so the scale applies to the size that call leaves. A width of 75
  // with scaleOrig 1.5 gives 112, the fraction being cut off. NormalSide restores these two
  // values, which stay 0 if there was no sprite.
  widthOrig = static_cast<int>(scaleOrig * static_cast<float>(s->width()));
  heightOrig = static_cast<int>(scaleOrig * static_cast<float>(s->height()));
  ajusteScale = 160;
  s->setSize(widthOrig, heightOrig);
}

// The object's name is the stem of its sprite names: "Star" with the suffix "_a" looks up
// "Star_a", so renaming the object changes which pictures it finds.
void ModalObject::applyShape(EAduioClips shape, const char* suffix) {
  const int index = static_cast<int>(shape);
  if (engine::SpriteWidget* s = sprite.get()) {
    s->setSpriteName(object().name() + suffix);
    if (const engine::AtlasSprite* sp = s->sprite()) {
      // Sizes the shape through its local scale. With timelineScale 1 and ajusteScale 160, an 80
      // by 40 sprite gets the scale 0.5 by 0.25.
      const float k = timelineScale / ajusteScale;
      s->transform().setLocalScale({sp->width * k, sp->height * k, k});
    } else {
      Log::error("ModalObject: the atlas has no sprite '" + s->spriteName() + "'");
    }
  }
  if (auto* e = emitter()) {
    e->setClip(audioClips[static_cast<size_t>(index)]);
    if (e->clip()) e->play();
  }
  ModalObjectManager* m = ModalObjectManager::Instance();
  if (m) m->HideTarget();
  // Set before the report below, so that a listener reading mode gets the new form.
  mode = shape;
  if (m) m->compositionChanged(*this);
}

void ModalObject::NormalShape() { applyShape(EAduioClips::Normal, "_n"); }
void ModalObject::HighShape() { applyShape(EAduioClips::High, "_a"); }
void ModalObject::LowShape() { applyShape(EAduioClips::Low, "_g"); }
void ModalObject::ShortShape() { applyShape(EAduioClips::Short, "_c"); }
void ModalObject::LongShape() { applyShape(EAduioClips::Long, "_l"); }

void ModalObject::ResetNormalShape() {
  Log::info("Orig " + std::to_string(widthOrig) + ", " + std::to_string(heightOrig));
  NormalShape();
}

// Unlike applyShape this sizes the widget in whole units and reports nothing to the manager. On
// the way back to the sidebar the report comes from RemoveFromPlayList.
void ModalObject::NormalSide() {
  Log::info("Normal Side " + std::to_string(widthOrig) + ", " + std::to_string(heightOrig));
  if (engine::SpriteWidget* s = sprite.get()) {
    s->setSpriteName(object().name() + "_n");
    s->makePixelPerfect();
    s->setSize(widthOrig, heightOrig);
  }
  if (auto* e = emitter()) {
    e->setClip(audioClips[0]);
    if (e->clip()) e->play();
  }
  if (ModalObjectManager* m = ModalObjectManager::Instance()) m->HideTarget();
  mode = EAduioClips::Normal;
}

void ModalObject::OnDragged(engine::Vec2) {
  Log::info("OnDrag");
  wasDragging = true;
}

void ModalObject::OnPressed(bool isPressed) {
  auto keep = selfPointer();
  Log::info("OnPressed");
  engine::WidgetEventCamera* cam = engine::WidgetEventCamera::current();
  if (!cam) cam = engine::WidgetEventCamera::lastEventCamera();
  if (!cam) {
    Log::error("ModalObject '" + object().name() + "' was pressed without a widget event camera");
    return;
  }
  // Taken once on entry, so both comparisons below judge the same position even after the shape
  // has been given a new parent or place.
  const float vx = cam->worldToViewport(transform().position()).x;
  ModalObjectManager* manager = ModalObjectManager::Instance();
  engine::SoundEmitter* e = emitter();
  if (isPressed) {
    // Leaving the sidebar starts from the Normal form at timeline scale. This also raises
    // compositionChanged, although the shape is not on the play list yet.
    if (inSidebar) {
      Log::info("Normal Shape");
      NormalShape();
    }
    Log::info("Pressed");
    if (manager && manager->IsPlaying()) manager->Stop();
    if (manager) manager->HideInstructions();
    if (e) {
      e->setLoop(false);
      if (e->clip()) e->play();
    }
    // A shape picked up from the sidebar sounds in a loop while held. Dropping it on the timeline
    // clears the loop, and PlaceInSidebar stops the sound.
    if (inSidebar) {
      Log::info("Is in sidebar");
      if (e) {
        e->setLoop(true);
        if (e->clip()) e->play();
      }
    }
    setCurrent(this);
    if (manager) manager->HideTarget();
    if (engine::SpriteWidget* s = sprite.get()) s->parentHasChanged();
  } else {
    Log::info("Not Pressed");
    if (vx < 0.8f) {
      Log::info("if view");
      // Cleared before AddToPlayList reports the change, so the shape already counts as being on
      // the timeline.
      inSidebar = false;
      // A shape dropped at (-240, -60) puts the target at (-190, 0).
      if (manager) manager->ShowTarget(mode, transform().localPosition() + engine::Vec3{50, 60, 0});
      if (e) e->setLoop(false);
      if (manager) manager->AddToPlayList(this);
      // The shape has left the sidebar: the shapes below it move up into its place.
      repositionTable(manager);
    }
  }
  Log::info(std::string("IS Pressed= ") + boolText(isPressed) + "  Was Dragging= " + boolText(wasDragging));
  // A press ends here, and so does a release without the drag flag. What follows is the return to
  // the sidebar.
  if (isPressed || !wasDragging) return;
  Log::info(std::string("Dragging: ") + boolText(wasDragging));
  if (vx <= 0.8f) return;
  if (!inSidebar) wasDragging = false;
  PlaceInSidebar();
  Log::info("Released in sidebar");
}

// Also called by the manager's Reset, which relies on the shape taking itself off the play list
// here.
void ModalObject::PlaceInSidebar() {
  NormalSide();
  Log::info("place sidebar");
  inSidebar = true;
  if (auto* e = emitter()) {
    // NormalSide has just started the Normal clip, so the stop must come after it for the shape to
    // return silently.
    e->stop();
    e->setLoop(false);
  }
  ModalObjectManager* manager = ModalObjectManager::Instance();
  if (engine::SpriteWidget* s = sprite.get())
    if (manager && manager->table) s->object().setParent(&manager->table->object(), true);
  // Comes after inSidebar and mode are set, because removing a listed shape reports the change at
  // once.
  if (manager) manager->RemoveFromPlayList(this);
  repositionTable(manager);
}

void ModalObject::Play() {
  if (auto* e = emitter())
    if (e->clip()) e->play();
}

void ModalObject::update() {
  engine::SoundEmitter* e = emitter();
  if (e) {
    engine::WidgetEventCamera* cam = engine::WidgetEventCamera::lastEventCamera();
    // Viewport height serves directly as volume: a shape at y 0.5 plays at 0.5. Without a camera
    // it is silent.
    e->setVolume(cam ? cam->worldToViewport(transform().position()).y : 0.0f);
  }
  if (isWiggle) wiggle();
}

// Switches itself off when the sound ends, so PlayColision has to set isWiggle again for the next
// note.
void ModalObject::wiggle() {
  engine::SoundEmitter* e = emitter();
  if (!e || !e->isPlaying()) {
    isWiggle = false;
    return;
  }
  // The measure of GetRMS(0), from the sums the emitter keeps rather than a copy of its output.
  const double energy = qSamples > 0 ? e->outputEnergy(static_cast<size_t>(qSamples), 0) : 0.0;
  // The gain makes quiet sounds visible: a measure of 0.0005 gives 0.5 and a shake of up to 1
  // unit, while 0.001 and above reach the limit of 2 units.
  const float a = engine::clamp01(rmsOf(energy) * 1000);
  const double t = world().time().time();
  engine::SpriteWidget* s = sprite.get();
  if (!s) return;
  const engine::Vec3 p = s->transform().localPosition();
  s->transform().setLocalPosition(
      p + engine::Vec3{2 * a * static_cast<float>(std::sin(100 * t)), 2 * a * static_cast<float>(std::cos(50 * t)), 0});
}

float ModalObject::GetRMS(int channel) {
  if (qSamples <= 0) return 0;
  // qSamples can be changed from outside after onCreate, so the buffer is fitted to it on each
  // call.
  samples.resize(static_cast<size_t>(qSamples));
  if (engine::SoundEmitter* e = emitter())
    e->getOutputData(samples, channel);
  else
    std::fill(samples.begin(), samples.end(), 0.0f);
  // Four sums in turn: one alone makes each addition wait for the one before.
  double sums[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= samples.size(); i += 4)
    for (size_t k = 0; k < 4; ++k) sums[k] += static_cast<double>(samples[i + k]) * samples[i + k];
  // Adds what the groups of four leave over: 4086 samples make 1021 groups and 2 single samples.
  for (; i < samples.size(); ++i) sums[0] += static_cast<double>(samples[i]) * samples[i];
  return rmsOf((sums[0] + sums[1]) + (sums[2] + sums[3]));
}

// For 4086 samples of 0.5 the energy is 1021.5, the mean 0.25, its root 0.5 and the result 1.
float ModalObject::rmsOf(double energy) const {
  return qSamples > 0 ? 2.0f * static_cast<float>(std::sqrt(energy / qSamples)) : 0.0f;
}

// Gives the play order, leftmost first: -240 against 100 returns -1. Equal positions return 0, and
// the manager's stable sort then keeps their order.
int ModalObject::CompareTo(const ModalObject& other) const {
  const float a = x();
  const float b = other.x();
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A shape without a sprite counts as standing at 0, so it can still be sorted.
float ModalObject::x() const {
  const engine::SpriteWidget* s = sprite.get();
  return s ? s->transform().localPosition().x : 0.0f;
}

float ModalObject::width() const {
  const engine::SpriteWidget* s = sprite.get();
  return s ? s->transform().localScale().x : 0.0f;
}

// An atlas of 2048 by 1024 gives 100 / 2048, about 0.049. A missing or zero-sized atlas gives 0
// rather than a division by zero.
float ModalObject::scale() const {
  const engine::SpriteWidget* s = sprite.get();
  if (!s || !s->atlas()) return 0.0f;
  const int side = std::max(s->atlas()->width(), s->atlas()->height());
  return side > 0 ? 100.0f / static_cast<float>(side) : 0.0f;
}
