/*
 * Turns the shapes on the sequencer's timeline into a JSON text and back. On first activation it
 * asks the platform for the saved text and apply lays it out; from then on update compares the
 * current text with the last known one and saves a difference. Nothing is saved before the load
 * has answered, so an empty timeline cannot overwrite the stored composition at the start.
 */
#include "app/SequencerComposition.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "platform/VumApp.h"
#include "scenes/sequencer/ModalObject.h"
#include "scenes/sequencer/ModalObjectManager.h"

namespace app {

namespace {

struct PlacedShape {
  std::string name;
  float x = 0;
  float y = 0;
  int form = 0;
  VUM_RECORD(PlacedShape, name, x, y, form)
};

struct Composition {
  std::vector<PlacedShape> shapes;
  VUM_RECORD(Composition, shapes)
};

// The number comes from a saved text and may be outside the enum; a value such as 99 falls to the
// default and gives the normal form.
void applyForm(ModalObject& shape, int form) {
  switch (static_cast<ModalObject::EAduioClips>(form)) {
    case ModalObject::EAduioClips::High:
      shape.HighShape();
      break;
    case ModalObject::EAduioClips::Low:
      shape.LowShape();
      break;
    case ModalObject::EAduioClips::Short:
      shape.ShortShape();
      break;
    case ModalObject::EAduioClips::Long:
      shape.LongShape();
      break;
    default:
      shape.NormalShape();
      break;
  }
}

}  // namespace

// Positions are rounded to whole units, so 12.4 is written as 12 and tiny shifts do not count as
// changes. Dead references are skipped, and without a manager the result is an empty composition.
std::string SequencerComposition::current() const {
  Composition c;
  if (auto* m = ModalObjectManager::Instance())
    for (auto& ref : m->playList)
      if (ModalObject* s = ref.get()) {
        auto p = s->transform().localPosition();
        c.shapes.push_back({s->object().name(), std::round(p.x), std::round(p.y), static_cast<int>(s->mode)});
      }
  return engine::json::write(c);
}

// Each way out sets lastSaved_ to what is now on the timeline, so laying out a save does not
// trigger another one.
void SequencerComposition::apply(const std::optional<std::string>& saved) {
  loaded_ = true;
  ModalObjectManager* m = ModalObjectManager::Instance();
  if (!saved || saved->empty() || !m) {
    lastSaved_ = current();
    return;
  }
  std::optional<Composition> c;
  try {
    c = engine::json::read<Composition>(*saved);
  } catch (const engine::json::ReadError& e) {
    engine::Log::warning(std::string("The saved composition cannot be read and is left aside: ") + e.what());
  }
  if (c) {
    engine::SceneObject* timeline = m->target ? m->target->parent() : nullptr;
    for (const auto& placed : c->shapes) {
      engine::SceneObject* shapeObject = m->table ? m->table->object().find(placed.name) : nullptr;
      ModalObject* shape = shapeObject ? shapeObject->getComponent<ModalObject>() : nullptr;
      if (!shape || !timeline) {
        engine::Log::warning("The saved composition names no shape of the sidebar: " + placed.name);
        continue;
      }
      shapeObject->setParent(timeline);
      // The parent is set first because the stored x and y are relative to the timeline. The z is
      // not saved, so the shape keeps its own.
      shapeObject->transform().setLocalPosition({placed.x, placed.y, shapeObject->transform().localPosition().z});
      applyForm(*shape, placed.form);
      shape->inSidebar = false;
      m->AddToPlayList(shape);
    }
    if (m->table) m->table->reposition();
    engine::Log::info("Composition laid out: " + std::to_string(m->playList.size()) + " shapes on the timeline");
  }
  lastSaved_ = current();
}

void SequencerComposition::onFirstActivation() {
  using Qerto::Framework::Managers::VumApp;
  // The answer may arrive after the scene is gone; the reference then yields null and the answer
  // is dropped.
  engine::Ref<SequencerComposition> self(this);
  VumApp::LoadGameData([self](std::optional<std::string> saved) {
    if (auto* s = self.get()) s->apply(saved);
  });
}

void SequencerComposition::update() {
  if (!loaded_) return;
  const double now = world().time().time();
  if (now < nextCheck_) return;
  nextCheck_ = now + kCheckSeconds;
  // Shapes shake while they sound; the composition is what stays once the playhead has passed.
  if (auto* m = ModalObjectManager::Instance(); m && m->IsPlaying()) return;
  std::string text = current();
  if (text == lastSaved_) return;
  lastSaved_ = text;
  Qerto::Framework::Managers::VumApp::SaveGameData(text);
  engine::Log::info("Composition saved: " + text);
}

}  // namespace app
