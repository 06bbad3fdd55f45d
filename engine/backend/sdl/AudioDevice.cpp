/*
 * Feeds stereo float samples to an SDL output device through SDL's own queue. open() stores the
 * sample rate before openWithCurrentDriver() reads it, and write() reopens the device when a block
 * arrives at another rate. A device_ of 0 means closed, and in that state write() drops blocks and
 * queuedBytes() reports 0.
 */
#include "engine/backend/sdl/AudioDevice.h"

#include "engine/core/Log.h"

namespace engine::sdl {

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::openWithCurrentDriver() {
  SDL_AudioSpec want{};
  want.freq = sampleRate_;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // fed with SDL_QueueAudio
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioDevice::open(int sampleRate) {
  close();
  sampleRate_ = sampleRate;
  // close() leaves the audio subsystem running, so a reopen usually finds it started and goes
  // straight to the device.
  if (SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    if (openWithCurrentDriver()) return true;
    error_ = SDL_GetError();
    Log::warning("No sound device opened (" + error_ + "); using the dummy audio driver");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    error_ = SDL_GetError();
    Log::warning("The audio system did not start (" + error_ + "); using the dummy audio driver");
  }
  // The variable holds for the whole process, so later starts of the audio subsystem pick the
  // dummy driver too.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && openWithCurrentDriver()) return true;
  error_ = SDL_GetError();
  Log::error("No audio output at all: " + error_);
  return false;
}

void AudioDevice::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

unsigned AudioDevice::queuedBytes() const { return device_ ? SDL_GetQueuedAudioSize(device_) : 0; }

void AudioDevice::write(const float* interleavedStereo, size_t frames, int sampleRate) {
  if (device_ == 0 || frames == 0) return;
  if (sampleRate != sampleRate_) {
    Log::error("Mixer block at " + std::to_string(sampleRate) + " Hz on a device opened at " +
               std::to_string(sampleRate_) + " Hz; reopening");
    if (!open(sampleRate)) return;
  }
  const auto bytesPerSecond = static_cast<size_t>(sampleRate_) * 2 * sizeof(float);
  // At 48000 Hz a second is 48000 * 2 * 4 = 384000 bytes, so the default limit is 96000. The check
  // precedes the queueing, so the new block is kept.
  if (SDL_GetQueuedAudioSize(device_) > unsigned(maxQueuedSeconds * bytesPerSecond)) SDL_ClearQueuedAudio(device_);
  if (SDL_QueueAudio(device_, interleavedStereo, Uint32(frames * 2 * sizeof(float))) != 0)
    Log::error(std::string("Could not queue sound: ") + SDL_GetError());
}

}  // namespace engine::sdl
