#pragma once

#include <vector>

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "framework/OptimizedGameObject.h"

class RecPanel;

// One tappable figure: plays its normal, orchestral or recorded sound and, for exactly as long
// as the sound lasts, its sprite animation, keyframed animations and particles.
class SoundObject : public OptimizedGameObject {
 public:
  SoundObject();

  engine::Ref<RecPanel> recPanel;
  engine::Ref<engine::ParticleEmitter> ps;
  std::vector<engine::Ref<engine::AnimationPlayer>> animations;
  engine::SoundClipPtr normalSound;
  engine::SoundClipPtr orchestralSound;
  engine::SoundClipPtr sampleRecordingSound;
  engine::SoundClipPtr recordedAudioClip;
  bool recording = false;
  int qSamples = 4086;
  std::vector<float> samples;

  // 0 plays the orchestral sound, 1 the normal one, 2 the recorded clip; any other index replays
  // the clip already set.
  void Activate(int index);
  void Deactivate();
  // Stretches every animation's "Default" state to last the duration and plays it; throws
  // std::runtime_error when a player has no such state.
  void PlayAnimations(float duration);
  void StopAnimations();
  void EnableRecording();
  void DisableRecording();
  void Record();
  // Twice the root mean square of the emitter's latest qSamples output samples of a channel.
  float GetRMS(int channel);

 protected:
  void onFirstActivation() override;
  void update() override;

 private:
  engine::Task RecordCoroutine();
};
