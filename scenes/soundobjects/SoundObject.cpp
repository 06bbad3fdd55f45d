/*
 * Plays one of a figure's clips and drives its sprite, keyframed animations and particles for the
 * clip's length. Activate first resets everything through Deactivate, then picks the clip, starts
 * the parts and schedules the next Deactivate. Record takes another path: its task runs the
 * animations for the orchestral clip's length without starting the emitter, and recording stays
 * true during the wait, which keeps a second task from starting. update moves the record panel's
 * slider while the emitter plays.
 */
#include "scenes/soundobjects/SoundObject.h"

#include <any>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/widgets/Slider.h"
#include "scenes/soundobjects/AnimatedSprite.h"
#include "scenes/soundobjects/RecPanel.h"

using engine::Log;

namespace {

engine::SceneObject* sliderObject(RecPanel* panel) {
  if (!panel) return nullptr;
  engine::Slider* s = panel->timeSlider.get();
  return s ? &s->object() : nullptr;
}

}  // namespace

SoundObject::SoundObject() {
  exposeWithArgument("Activate", [this](const std::any& a) {
    // The pointer form of any_cast gives null instead of throwing when the argument holds a type
    // other than int.
    if (auto* i = std::any_cast<int>(&a))
      Activate(*i);
    else
      Log::error("SoundObject.Activate needs a whole-number sound index");
  });
  expose("Deactivate", [this] { Deactivate(); });
  expose("EnableRecording", [this] { EnableRecording(); });
  expose("DisableRecording", [this] { DisableRecording(); });
  expose("Record", [this] { Record(); });
}

void SoundObject::onFirstActivation() {
  animations.clear();
  for (auto* a : object().getComponentsInChildren<engine::AnimationPlayer>()) animations.emplace_back(a);
  ps = engine::Ref<engine::ParticleEmitter>(object().getComponentInChildren<engine::ParticleEmitter>());
  if (auto* p = ps.get()) p->setEmissionEnabled(false);
  if (auto* audio = cachedAudio()) audio->setClip(normalSound);
  if (RecPanel* panel = recPanel.get()) panel->object().setActive(false);
  samples.assign(qSamples > 0 ? static_cast<size_t>(qSamples) : 0, 0.0f);
  recordedAudioClip = sampleRecordingSound;
}

void SoundObject::Activate(int index) {
  // Drops the Deactivate still pending from an earlier tap, which would otherwise cut the new
  // sound short.
  cancelInvoke();
  Deactivate();
  engine::SoundEmitter* audio = cachedAudio();
  if (audio) {
    switch (index) {
      case 0:
        audio->setClip(orchestralSound);
        break;
      case 1:
        audio->setClip(normalSound);
        break;
      case 2:
        audio->setClip(recordedAudioClip);
        break;
      default:
        break;
    }
    // The chosen field may be empty; the normal sound then stands in, and if that is empty too the
    // clip stays null and the catch below logs it.
    if (!audio->clip()) audio->setClip(normalSound);
  }
  engine::SoundClipPtr clip = audio ? audio->clip() : nullptr;
  if (audio && clip) audio->play();
  if (auto* sprite = object().getComponent<AnimatedSprite>()) sprite->Play();
  try {
    if (!clip) throw std::runtime_error("no clip");
    PlayAnimations(clip->length());
  } catch (const std::exception&) {
    Log::info("este no tiene sonido");
  }
  if (clip) invoke("Deactivate", clip->length());
}

void SoundObject::Deactivate() {
  if (auto* audio = cachedAudio()) audio->stop();
  if (auto* sprite = object().getComponent<AnimatedSprite>()) sprite->Stop();
  StopAnimations();
}

void SoundObject::PlayAnimations(float duration) {
  for (auto& ref : animations) {
    engine::AnimationPlayer* player = ref.get();
    if (!player) continue;
    engine::AnimationState* state = player->state("Default");
    if (!state) throw std::runtime_error("animation player without a \"Default\" state");
    // A 2 s state over a 4 s sound gets speed 0.5, so both end together. A duration of 0 gives
    // speed 0 instead of a division by zero.
    state->setSpeed(duration > 0 ? state->length() / duration : 0.0f);
    player->play("Default");
  }
  // Reached only if no player threw, so a missing state never turns the particles on.
  if (auto* p = ps.get()) p->setEmissionEnabled(true);
}

void SoundObject::StopAnimations() {
  for (auto& ref : animations) {
    engine::AnimationPlayer* player = ref.get();
    if (!player) continue;
    player->stop();
    engine::AnimationState* state = player->state("Default");
    if (!state) continue;
    // Sampling the enabled state at time 0 puts the figure back in its first pose; the state is
    // then disabled again so that it does not keep running.
    state->setTime(0);
    state->setEnabled(true);
    player->sample();
    state->setEnabled(false);
  }
  if (auto* p = ps.get()) p->setEmissionEnabled(false);
}

void SoundObject::EnableRecording() {
  RecPanel* panel = recPanel.get();
  if (!panel) return;
  panel->object().setActive(true);
  if (engine::SceneObject* slider = sliderObject(panel)) slider->setActive(false);
}

void SoundObject::DisableRecording() {
  if (RecPanel* panel = recPanel.get()) panel->object().setActive(false);
}

void SoundObject::Record() {
  Log::info("SoundObjecr.Record");
  if (!recording) startTask(RecordCoroutine());
}

engine::Task SoundObject::RecordCoroutine() {
  Log::info("SoundObjecr.RecordCoroutine");
  if (!orchestralSound) {
    Log::info("este no tiene sonido");
    co_return;
  }
  const float duration = orchestralSound->length();
  try {
    PlayAnimations(duration);
  } catch (const std::exception&) {
    Log::info("este no tiene sonido");
    co_return;
  }
  invoke("Deactivate", duration);
  RecPanel* panel = recPanel.get();
  if (panel && panel->timeSlider) panel->timeSlider->setValue(0);
  if (engine::SceneObject* slider = sliderObject(panel)) slider->setActive(true);
  // Set only after the early exits above, none of which would clear it.
  recording = true;
  co_await engine::WaitSeconds{duration};
  // The panel is looked up again, since it may have gone during the wait.
  if (engine::SceneObject* slider = sliderObject(recPanel.get())) slider->setActive(false);
  recording = false;
  if (engine::SceneObject* playback = world().find("04 Playback")) playback->sendMessage("OnClick");
  if (auto* audio = cachedAudio()) audio->setVolume(1);
}

void SoundObject::update() {
  engine::SoundEmitter* audio = cachedAudio();
  if (!audio || !audio->isPlaying() || !audio->clip()) return;
  RecPanel* panel = recPanel.get();
  if (!panel || !panel->timeSlider) return;
  const float length = audio->clip()->length();
  // The slider takes a fraction: 1.5 s into a 6 s clip sets 0.25.
  if (length > 0) panel->timeSlider->setValue(audio->time() / length);
}

float SoundObject::GetRMS(int channel) {
  if (qSamples <= 0) return 0;
  samples.resize(static_cast<size_t>(qSamples));
  if (engine::SoundEmitter* audio = cachedAudio())
    audio->getOutputData(samples, channel);
  else
    std::fill(samples.begin(), samples.end(), 0.0f);
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  // If every sample is 0.5, the sum is 0.25 * qSamples, the root 0.5 and the result 1.
  return 2.0f * static_cast<float>(std::sqrt(sum / qSamples));
}
