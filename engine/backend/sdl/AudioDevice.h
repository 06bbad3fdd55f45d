#pragma once

#include <SDL.h>

#include <string>

#include "engine/audio/AudioSink.h"

namespace engine::sdl {

// The sound device as the mixer's sink. Each block the mixer hands over (in the world's audio
// phase, on the main loop) is queued on the device; the device plays the queue out on its own.
// If the queue grows beyond maxQueuedSeconds (the frame loop ran ahead of the device, or the
// device stalled), what is queued is dropped so sound stays in step with the picture.
//
// open() tries the system's audio driver and, when no device opens there (no sound card), the
// "dummy" driver, which takes the blocks at the device's pace and discards them.
class AudioDevice : public AudioSink {
 public:
  AudioDevice() = default;
  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  double maxQueuedSeconds = 0.25;

  // False (with the reason in error()) when not even the dummy driver opens.
  bool open(int sampleRate);
  void close();
  bool isOpen() const { return device_ != 0; }
  // The driver in use ("pulseaudio", "alsa", "dummy" ...).
  const std::string& driver() const { return driver_; }
  const std::string& error() const { return error_; }
  // Bytes waiting on the device.
  unsigned queuedBytes() const;

  void write(const float* interleavedStereo, size_t frames, int sampleRate) override;

 private:
  bool openWithCurrentDriver();

  SDL_AudioDeviceID device_ = 0;
  int sampleRate_ = 0;
  std::string driver_;
  std::string error_;
};

}  // namespace engine::sdl
