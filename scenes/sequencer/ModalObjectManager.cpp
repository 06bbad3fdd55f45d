/*
 * Keeps the timeline's shapes sorted by x and moves the playhead, drop target and instruction
 * pictures. Shapes find it through Instance(), then add or remove themselves, and
 * compositionChanged passes the news on. Play starts a task that only moves the playhead sprite;
 * the notes are started by PlayColision as shapes are reached. The playing flag is shared by Play,
 * the task and Stop, so each way of ending the sweep must clear it.
 */
#include "scenes/sequencer/ModalObjectManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/widgets/AlphaFade.h"

using engine::Log;

namespace {

engine::Ref<ModalObjectManager> _instance;

const bool modalManagerRegistered = [] {
  engine::StaticState::registerReset([] { _instance.reset(); });
  return true;
}();

template <class T>
void setActive(const engine::Ref<T>& ref, bool active) {
  if (T* c = ref.get()) c->object().setActive(active);
}

}  // namespace

ModalObjectManager* ModalObjectManager::Instance() { return _instance.get(); }

ModalObjectManager::ModalObjectManager() {
  expose("SetLow", [this] { SetLow(); });
  expose("SetHigh", [this] { SetHigh(); });
  expose("SetLong", [this] { SetLong(); });
  expose("SetShort", [this] { SetShort(); });
  expose("SetNormal", [this] { SetNormal(); });
  expose("ScrollUp", [this] { ScrollUp(); });
  expose("ScrollDown", [this] { ScrollDown(); });
  expose("Reset", [this] { Reset(); });
  expose("Play", [this] { Play(); });
  expose("Home", [this] { Home(); });
  expose("Stop", [this] { Stop(); });
}

void ModalObjectManager::onCreate() {
  // Shapes reach the manager only through this reference. A manager created later takes the place
  // of the earlier one.
  _instance = engine::Ref<ModalObjectManager>(this);
  setActive(playheadSprite, false);
}

void ModalObjectManager::onFirstActivation() {
  if (auto* t = target.get()) t->setActive(false);
  setActive(targetIinstructions, false);
  setActive(instructionsVolume, false);
  world().time().setTargetFrameRate(60);
}

void ModalObjectManager::ShowTarget(ModalObject::EAduioClips, engine::Vec3 position) {
  engine::SceneObject* t = target.get();
  if (t) {
    t->setActive(true);
    t->transform().setLocalPosition(position);
  }
  // The instructions stand beside the target: a target at (-190, 0) puts them at (-90, -40).
  // Without a target the given position is used.
  if (auto* ti = targetIinstructions.get())
    ti->transform().setLocalPosition((t ? t->transform().localPosition() : position) + engine::Vec3{100, -40, 0});
  setActive(instructionsVolume, false);
  setActive(targetIinstructions, true);
  targetInstructionsShown += 1;
  if (auto* cross = crossSprite.get()) cross->transform().setLocalPosition(position);
}

void ModalObjectManager::HideTarget() {
  if (auto* t = target.get()) t->setActive(false);
  // Nothing fades until the instructions have been shown once. Starting from the present alpha
  // avoids a flash when they are already partly or wholly faded.
  if (targetInstructionsShown > 0)
    if (auto* ti = targetIinstructions.get()) engine::AlphaFade::begin(ti->object(), kFadeSeconds, ti->alpha(), 0);
}

// The first call fades the opening picture out, and the volume picture takes its turn.
void ModalObjectManager::HideInstructions() {
  if (instructionsShown) {
    if (auto* i = instructions.get()) engine::AlphaFade::begin(i->object(), kFadeSeconds, 1, 0);
    instructionsShown = false;
  }
  ShowVolumeInstructions();
}

void ModalObjectManager::ShowVolumeInstructions() {
  if (volumeInstructionsShown) return;
  if (auto* v = instructionsVolume.get()) {
    v->object().setActive(true);
    engine::AlphaFade::begin(v->object(), kFadeSeconds, 0, 1);
  }
  volumeInstructionsShown = true;
}

// A shape already listed is not added twice, but the list is still sorted and the change reported,
// since a second drop may have moved it. With null it only tidies the list.
void ModalObjectManager::AddToPlayList(ModalObject* mo) {
  if (mo &&
      std::none_of(playList.begin(), playList.end(), [&](const engine::Ref<ModalObject>& r) { return r.get() == mo; }))
    playList.emplace_back(mo);
  // Must precede the sort, whose comparison dereferences both references.
  std::erase_if(playList, [](const engine::Ref<ModalObject>& r) { return !r; });
  std::stable_sort(
      playList.begin(), playList.end(),
      [](const engine::Ref<ModalObject>& a, const engine::Ref<ModalObject>& b) { return a->CompareTo(*b) < 0; });
  if (mo) compositionChanged(*mo);
}

void ModalObjectManager::RemoveFromPlayList(ModalObject* mo) {
  // Reports only a real removal, so returning a shape that was never listed stays silent.
  if (std::erase_if(playList, [&](const engine::Ref<ModalObject>& r) { return r.get() == mo; }) > 0 && mo)
    compositionChanged(*mo);
}

void ModalObjectManager::ScrollUp() {
  if (auto* s = scrollView.get()) s->scroll(1.5f);
}

void ModalObjectManager::ScrollDown() {
  if (auto* s = scrollView.get()) s->scroll(-1.5f);
}

void ModalObjectManager::Reset() {
  // PlaceInSidebar shortens the list through RemoveFromPlayList, so the front is fetched afresh on
  // each pass instead of iterating.
  while (!playList.empty()) {
    Log::info("Reset: " + std::to_string(playList.size()));
    ModalObject* first = playList.front().get();
    if (first) first->PlaceInSidebar();
    // A destroyed shape, or one that did not leave the list, must not keep the loop going.
    if (!playList.empty() && playList.front().get() == first) playList.erase(playList.begin());
  }
}

void ModalObjectManager::Play() {
  if (playing) {
    Stop();
    return;
  }
  startTask(PlayCoroutine(kPlaySeconds));
}

engine::Task ModalObjectManager::PlayCoroutine(float duration) {
  playing = true;
  HideTarget();
  setActive(playheadSprite, true);
  const float width = 960;
  // With a duration of 10 the playhead runs from about x -480 through -50 at 5 seconds towards
  // 380.
  float t = 0.001f;
  while (t < duration) {
    if (auto* p = playheadSprite.get())
      p->transform().setLocalPosition({t / duration * (width - 100) - width / 2, 0, -10});
    co_await engine::NextFrame{};
    // Adding the frame's own time keeps the sweep's length independent of the frame rate.
    t += static_cast<float>(world().time().deltaTime());
  }
  setActive(playheadSprite, false);
  playing = false;
}

// The stopped task does not reach its closing lines, so the flag and the playhead are put back
// here.
void ModalObjectManager::Stop() {
  stopAllTasks();
  playing = false;
  setActive(playheadSprite, false);
}

// Like the other four setters, does nothing until a shape has been made current.
void ModalObjectManager::SetLow() {
  if (auto* c = ModalObject::current()) c->LowShape();
}
void ModalObjectManager::SetHigh() {
  if (auto* c = ModalObject::current()) c->HighShape();
}
void ModalObjectManager::SetLong() {
  if (auto* c = ModalObject::current()) c->LongShape();
}
void ModalObjectManager::SetShort() {
  if (auto* c = ModalObject::current()) c->ShortShape();
}
void ModalObjectManager::SetNormal() {
  if (auto* c = ModalObject::current()) c->NormalShape();
}

void ModalObjectManager::Home() {}
