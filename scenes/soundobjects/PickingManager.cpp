/*
 * Turns touches or left clicks into "Activate" messages for the tagged object under the pointer.
 * The four mode setters go through setMode, which stores pickingMode, switches the record panels
 * through the manager and changes the cursor; Pick later reads pickingMode to choose the sound
 * index it sends. update ignores input while userAccessGranted is false, and first activation sets
 * that flag at once or leaves it to the access task.
 */
#include "scenes/soundobjects/PickingManager.h"

#include <any>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PointerClaims.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/physics/Physics.h"
#include "engine/widgets/UserAuthorization.h"
#include "scenes/soundobjects/SoundObjectsManager.h"

using engine::Log;

namespace {

// Browser builds (and the editor, which stands in for them) must ask for camera and microphone.
bool asksForAccess() {
  auto p = engine::device::Device::platform();
  return p == engine::device::PlatformKind::WebPlayer || p == engine::device::PlatformKind::Editor;
}

}  // namespace

PickingManager::PickingManager() {
  expose("SetNormalMode", [this] { SetNormalMode(); });
  expose("SetOrquestraMode", [this] { SetOrquestraMode(); });
  expose("SetRecordMode", [this] { SetRecordMode(); });
  expose("SetPlayBackMode", [this] { SetPlayBackMode(); });
  expose("Home", [this] { Home(); });
}

void PickingManager::onFirstActivation() {
  world().time().setTargetFrameRate(60);
  if (asksForAccess()) {
    startTask(RequestMicrophoneAcces());
    return;
  }
  userAccessGranted = true;
  // Picks made in this half second already play the normal sound, since pickingMode starts at that
  // mode's value.
  invoke("SetNormalMode", 0.5);
}

engine::Task PickingManager::RequestMicrophoneAcces() {
  constexpr int kFlags = engine::UserAuthorization::WebCam | engine::UserAuthorization::Microphone;
  // Each refusal leads to another request; picks stay off and no mode is set until the check
  // passes.
  for (;;) {
    auto request = engine::UserAuthorization::request(kFlags);
    co_await request;
    if (engine::UserAuthorization::has(kFlags)) {
      userAccessGranted = true;
      SetNormalMode();
      co_return;
    }
    userAccessGranted = false;
  }
}

void PickingManager::update() {
  if (!userAccessGranted) return;
  if (UseTouch) {
    // Copied: a pick may change what the frame's input lists.
    const auto touches = engine::Input::touches();
    for (const auto& t : touches)
      if (t.phase == engine::TouchPhase::Began) Pick(t.position);
    return;
  }
  if (engine::Input::getMouseButtonDown(0)) Pick(engine::Input::mousePosition());
}

void PickingManager::Pick(engine::Vec2 position) {
  // A tap on an open panel or a control over the scene is theirs.
  if (engine::PointerClaims::claimed(world(), position)) return;
  auto hit = engine::Physics::raycastFromMainCamera(world(), position);
  if (!hit || !hit->object) return;
  engine::SceneObject& target = *hit->object;
  Log::info("PickingManger.Pick choque con nombre y tag: " + target.name() + ", " + target.tag());
  if (target.tag() != "SoundObject") return;
  Log::info("PickingManger.Pick choque con SOUNDOBJECT");
  int index;
  // The index is the argument of SoundObject::Activate: mode value 0 sends 1, which plays the
  // normal sound, and value 1 sends 0, the orchestral one. Record and Playback both send 2, the
  // recorded clip.
  switch (pickingMode) {
    case EPickingMode::Orquestra:
      index = 1;
      break;
    case EPickingMode::Normal:
      index = 0;
      break;
    case EPickingMode::Record:
    case EPickingMode::Playback:
      index = 2;
      break;
    default:
      return;
  }
  // The receiving handler casts the argument to exactly int, so an index of another integer type
  // would only be logged as an error.
  target.sendMessage("Activate", std::any(index), true);
}

void PickingManager::setMode(const char* line, EPickingMode mode, bool recording) {
  Log::info(line);
  pickingMode = mode;
  if (SoundObjectsManager* m = soundObjectsManager.get()) {
    if (recording)
      m->EnableRecording();
    else
      m->DisableRecording();
  } else {
    Log::error("PickingManager has no soundObjectsManager: the record panels are not switched");
  }
  // The mode value is the index here, so a new mode needs another entry in cursors.
  SetCursor(cursors[static_cast<int>(mode)], {16, 16}, engine::CursorMode::Auto);
}

void PickingManager::SetNormalMode() { setMode("Set normal", EPickingMode::Orquestra, false); }
void PickingManager::SetOrquestraMode() { setMode("Set orch", EPickingMode::Normal, false); }
void PickingManager::SetRecordMode() { setMode("Set rec", EPickingMode::Record, true); }
void PickingManager::SetPlayBackMode() { setMode("Set play", EPickingMode::Playback, false); }

void PickingManager::SetCursor(engine::TexturePtr image, engine::Vec2 hotspot, engine::CursorMode cursorMode) {
  // The cursor changes only on the platforms that ask for access; elsewhere the image is dropped.
  if (!asksForAccess()) return;
  engine::Cursor::setCursor(std::move(image), hotspot, cursorMode);
}

void PickingManager::Home() {}
