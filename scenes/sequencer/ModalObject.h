#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundEmitter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/SpriteWidget.h"

// One note shape of the sequencer: waits in the sidebar, is dragged onto the timeline, takes one
// of five forms, sounds louder the higher it sits and plays when the playhead reaches it.
class ModalObject : public engine::Component {
 public:
  enum class EAduioClips { Normal = 0, High = 1, Low = 2, Short = 3, Long = 4 };

  ModalObject();

  int widthOrig = 0;
  int heightOrig = 0;
  float scaleOrig = 1;
  // The shape pressed last; the sequencer's shape buttons act on it.
  static ModalObject* current();
  static void setCurrent(ModalObject* shape);
  float timelineScale = 1;
  std::array<engine::SoundClipPtr, 5> audioClips{};
  bool isWiggle = true;
  EAduioClips mode = EAduioClips::Normal;
  bool inSidebar = true;
  int qSamples = 4086;
  std::vector<float> samples;
  float ajusteScale = 160;
  engine::Ref<engine::SpriteWidget> sprite;
  bool wasDragging = true;

  void HighShape();
  void LowShape();
  void ShortShape();
  void LongShape();
  void NormalShape();
  void ResetNormalShape();
  void NormalSide();
  // The toolkit's press (true) and release (false) notification.
  void OnPressed(bool isPressed);
  void OnDragged(engine::Vec2 delta);
  void PlaceInSidebar();
  void Play();
  float GetRMS(int channel);
  int CompareTo(const ModalObject& other) const;

  // The sprite's local x position, its local x scale, and 100 over the larger side of its atlas.
  float x() const;
  float width() const;
  float scale() const;

 protected:
  void onCreate() override;
  void onFirstActivation() override;
  void update() override;

 private:
  void applyShape(EAduioClips shape, const char* suffix);
  void wiggle();
  // Twice the root mean square of qSamples samples whose squares sum to energy.
  float rmsOf(double energy) const;
  engine::SoundEmitter* emitter() const;

  mutable engine::Ref<engine::SoundEmitter> emitter_;
};
