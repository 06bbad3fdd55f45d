/*
 * Keeps the timeline's shapes as JSON text in the game data of VumApp. First activation subscribes
 * to composition changes and starts the load; restore then lays the saved text out or leaves it
 * aside. Changes only set dirty_, and update writes at most once per frame, when the composed text
 * differs from lastSaved_. Nothing is written until loaded_ is set, so an early change cannot
 * replace a save that has not been read yet.
 */
#include "scenes/sequencer/CompositionSave.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/audio/SoundEmitter.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/json/Json.h"
#include "engine/widgets/DragWidget.h"
#include "engine/widgets/Table.h"
#include "platform/VumApp.h"

using engine::Log;
using Qerto::Framework::Managers::VumApp;

namespace {

// The fields are optional so that layOut can tell a missing value from a real 0 or an empty name
// and refuse the save.
struct SavedShape {
  std::optional<std::string> name;
  std::optional<double> x;
  std::optional<double> y;
  std::optional<std::string> form;
  VUM_RECORD(SavedShape, name, x, y, form)
};

struct SavedComposition {
  std::optional<int> composition;
  std::optional<std::vector<SavedShape>> shapes;
  VUM_RECORD(SavedComposition, composition, shapes)
};

// The position in this list is the enum value, in both directions, so the order must follow
// EAduioClips. The words are stored in saves: renaming one makes older saves with it unreadable to
// formNamed.
constexpr std::array<const char*, 5> kFormNames{"Normal", "High", "Low", "Short", "Long"};

std::optional<ModalObject::EAduioClips> formNamed(const std::string& name) {
  for (size_t i = 0; i < kFormNames.size(); ++i)
    if (name == kFormNames[i]) return static_cast<ModalObject::EAduioClips>(i);
  return std::nullopt;
}

// A value beyond the list is written as "Normal", which keeps the save readable.
const char* formName(ModalObject::EAduioClips form) {
  const auto i = static_cast<size_t>(form);
  return i < kFormNames.size() ? kFormNames[i] : kFormNames[0];
}

void applyForm(ModalObject& shape, ModalObject::EAduioClips form) {
  switch (form) {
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
    case ModalObject::EAduioClips::Normal:
      shape.NormalShape();
      break;
  }
}

// What a drag of the shape moves, and where a dragged shape goes: the timeline.
engine::SceneObject& movedObject(const ModalObject& shape) {
  if (auto* d = shape.object().getComponent<engine::DragWidget>())
    if (engine::SceneObject* t = d->target.get()) return *t;
  return shape.object();
}

// Prefers the parent the shape's own drag widget names, then the parent of the manager's target.
// Null when neither exists; compose then uses the local position, while layOut refuses the save.
engine::SceneObject* timelineOf(const ModalObject& shape, const ModalObjectManager& m) {
  if (auto* d = shape.object().getComponent<engine::DragWidget>())
    if (engine::SceneObject* p = d->dragParent.get()) return p;
  if (engine::SceneObject* t = m.target.get()) return t->parent();
  return nullptr;
}

// A name from the save text, short enough for one console line.
std::string quoted(const std::string& text) {
  constexpr size_t kMax = 40;
  return "'" + (text.size() > kMax ? text.substr(0, kMax) + "..." : text) + "'";
}

// Rejects a missing value, NaN, infinity and anything farther than kMaxDistance either way, before
// layOut narrows it to float.
bool usable(const std::optional<double>& v) {
  return v && std::isfinite(*v) && std::fabs(*v) <= CompositionSave::kMaxDistance;
}

// Without a manager the result is a valid composition with no shapes, not a failure; restore uses
// that as the text of an empty timeline. `shapes` is set in either case, so callers may
// dereference it.
SavedComposition compose(const ModalObjectManager* m) {
  SavedComposition c;
  c.composition = CompositionSave::kVersion;
  c.shapes.emplace();
  if (!m) return c;
  for (const auto& ref : m->playList) {
    const ModalObject* s = ref.get();
    if (!s || s->inSidebar) continue;
    const engine::SceneObject& moved = movedObject(*s);
    const engine::SceneObject* timeline = timelineOf(*s, *m);
    // Positions are stored relative to the timeline, the same space layOut writes them back into.
    // Rounding to whole units (12.4 becomes 12, -3.5 becomes -4) keeps tiny shifts from producing
    // a different text and another save.
    const engine::Vec3 p = timeline ? timeline->transform().inverseTransformPoint(moved.transform().position())
                                    : moved.transform().localPosition();
    c.shapes->push_back({s->object().name(), std::round(static_cast<double>(p.x)), std::round(static_cast<double>(p.y)),
                         std::string(formName(s->mode))});
  }
  return c;
}

}  // namespace

// Looks in the remembered reference first, then on this object, then at the global instance.
ModalObjectManager* CompositionSave::manager() const {
  if (ModalObjectManager* m = manager_.get()) return m;
  if (auto* m = object().getComponent<ModalObjectManager>()) return m;
  return ModalObjectManager::Instance();
}

std::string CompositionSave::current() const { return engine::json::write(compose(manager())); }

void CompositionSave::onFirstActivation() {
  ModalObjectManager* m = manager();
  if (!m) {
    Log::error("CompositionSave finds no ModalObjectManager; the composition is not kept");
    return;
  }
  manager_ = engine::Ref<ModalObjectManager>(m);
  // Signals raised while layOut is placing shapes are ignored, so that restoring a save does not
  // count as a change to it.
  m->compositionChanged.subscribe(weak_from_this(), [this](ModalObject&) {
    if (!restoring_) dirty_ = true;
  });
  startTask(LoadTask());
}

engine::Task CompositionSave::LoadTask() {
  // The shapes made with the scene first finish their start-up in the sidebar.
  co_await engine::NextFrame{};
  co_await engine::WaitUntil{[] { return VumApp::isInitialized(); }};
  // The answer may come after this component is gone; the reference then yields null and the
  // answer is dropped.
  engine::Ref<CompositionSave> self(this);
  VumApp::LoadGameData([self](const std::optional<std::string>& saved) {
    if (CompositionSave* s = self.get()) s->restore(saved);
  });
}

bool CompositionSave::restore(const std::optional<std::string>& saved) {
  // Only the first answer counts; a later one would be laid over the child's work.
  if (loaded_) return false;
  restoring_ = true;
  const bool laid = saved && layOut(*saved);
  restoring_ = false;
  loaded_ = true;
  if (laid) {
    // The baseline is composed from the timeline as it now stands, not copied from the loaded
    // text, so a difference in formatting or rounding alone causes no save.
    lastSaved_ = current();
    dirty_ = false;
  } else {
    // The save stays as it is unless shapes are on the timeline already (put there by the child
    // while the save was on its way): those are saved at the next frame.
    lastSaved_ = engine::json::write(compose(nullptr));
    // The next update compares the timeline with the empty baseline: with 0 shapes the texts match
    // and nothing is written, with 1 shape they differ and it is saved.
    dirty_ = true;
  }
  return laid;
}

// Works in two passes: the first checks every saved shape and collects placings, the second moves
// them. A refusal therefore leaves the timeline untouched rather than half filled.
bool CompositionSave::layOut(const std::string& text) {
  std::optional<SavedComposition> c;
  try {
    c = engine::json::read<SavedComposition>(text);
  } catch (const engine::json::ReadError& e) {
    Log::warning(std::string("The save text cannot be read as a composition and is left aside: ") + e.what());
    return false;
  }
  if (!c) {
    Log::warning("The save text is empty; there is no composition to lay out");
    return false;
  }
  // A missing version also differs from kVersion, so it is refused here together with a wrong one.
  if (c->composition != kVersion || !c->shapes) {
    Log::warning("The save text is not a composition of this sequencer and is left aside");
    return false;
  }
  ModalObjectManager* m = manager();
  if (!m) return false;
  if (!m->playList.empty()) {
    Log::warning("Shapes were put on the timeline before the saved composition arrived; it is left aside");
    return false;
  }

  struct Placing {
    ModalObject* shape;
    engine::SceneObject* timeline;
    float x;
    float y;
    ModalObject::EAduioClips form;
  };
  std::vector<Placing> placings;
  const std::vector<ModalObject*> known = world().findObjectsOfType<ModalObject>(true);
  for (const SavedShape& saved : *c->shapes) {
    const std::string name = saved.name.value_or("");
    ModalObject* shape = nullptr;
    // Names may repeat, so each entry takes the first sidebar shape of that name not yet claimed.
    // Two entries with one name need two such shapes; if the sidebar holds only one, the whole
    // save is refused.
    for (ModalObject* k : known) {
      if (!k->inSidebar || k->object().name() != name) continue;
      bool taken = false;
      for (const Placing& p : placings) taken = taken || p.shape == k;
      if (!taken) {
        shape = k;
        break;
      }
    }
    if (!shape) {
      Log::warning("The saved composition names a shape the sidebar does not hold (" + quoted(name) +
                   "); it is left aside");
      return false;
    }
    const auto form = formNamed(saved.form.value_or(""));
    if (!form) {
      Log::warning("The saved composition gives " + quoted(name) + " an unknown form (" +
                   quoted(saved.form.value_or("")) + "); it is left aside");
      return false;
    }
    if (!usable(saved.x) || !usable(saved.y)) {
      Log::warning("The saved composition places " + quoted(name) + " nowhere on the timeline; it is left aside");
      return false;
    }
    engine::SceneObject* timeline = timelineOf(*shape, *m);
    if (!timeline) {
      Log::warning("The sequencer has no timeline to lay the saved composition out on");
      return false;
    }
    placings.push_back({shape, timeline, static_cast<float>(*saved.x), static_cast<float>(*saved.y), *form});
  }

  for (const Placing& p : placings) {
    engine::SceneObject& moved = movedObject(*p.shape);
    // The parent comes first because the local position is relative to it. The save holds no
    // depth, so the object keeps its local z.
    moved.setParent(p.timeline);
    moved.transform().setLocalPosition({p.x, p.y, moved.transform().localPosition().z});
    applyForm(*p.shape, p.form);
    // Laid out quietly: the shapes sound when the playhead reaches them.
    if (auto* e = p.shape->object().getComponent<engine::SoundEmitter>()) {
      e->stop();
      e->setLoop(false);
    }
    // Must be cleared, since compose skips shapes still marked as in the sidebar and the next save
    // would lose this one.
    p.shape->inSidebar = false;
    m->AddToPlayList(p.shape);
  }
  if (engine::Table* t = m->table.get()) t->reposition();
  Log::info("Composition laid out: " + std::to_string(placings.size()) + " shapes on the timeline");
  return true;
}

void CompositionSave::update() {
  if (!loaded_ || !dirty_) return;
  // Cleared before saving, so a change signalled during the save stays marked for the next frame.
  dirty_ = false;
  saveIfChanged();
}

void CompositionSave::onAppPause(bool paused) {
  // A change of this very frame reaches the save before the app goes to the background.
  if (paused && loaded_ && dirty_) {
    dirty_ = false;
    saveIfChanged();
  }
}

void CompositionSave::saveIfChanged() {
  const SavedComposition c = compose(manager());
  std::string text = engine::json::write(c);
  // Moving a shape away and back to the same rounded place gives the same text, and nothing is
  // sent.
  if (text == lastSaved_) return;
  VumApp::SaveGameData(text);
  lastSaved_ = std::move(text);
  Log::info("Composition saved: " + std::to_string(c.shapes->size()) + " shapes on the timeline");
}
