#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/widgets/Atlas.h"
#include "engine/widgets/Cursor.h"

class SoundObjectsManager;

// The sound-object scene's input: taps or left clicks pick sound objects through the main
// camera, and the play mode decides which of an object's sounds a pick plays.
class PickingManager : public engine::Component {
 public:
  // The declared names do not match the modes: value 0 is the normal mode, value 1 the
  // orchestral one (see SetNormalMode and SetOrquestraMode).
  enum class EPickingMode { Orquestra = 0, Normal = 1, Record = 2, Playback = 3 };

  PickingManager();

  engine::Ref<SoundObjectsManager> soundObjectsManager;
  EPickingMode pickingMode = EPickingMode::Orquestra;
  // One image per mode value 0 to 3.
  std::array<engine::TexturePtr, 4> cursors{};
  bool userAccessGranted = false;
  bool UseTouch = false;

  void SetNormalMode();
  void SetOrquestraMode();
  void SetRecordMode();
  void SetPlayBackMode();
  void Pick(engine::Vec2 position);
  void SetCursor(engine::TexturePtr image, engine::Vec2 hotspot, engine::CursorMode cursorMode);
  void Home();

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  engine::Task RequestMicrophoneAcces();
  void setMode(const char* line, EPickingMode mode, bool recording);
};
