/*
 * Converts clips to and from sound files through libsndfile. Loading decodes into floats and
 * closes the handle before the clip is made; saving writes 16-bit PCM and reports success only
 * after the close. Failures are logged and returned as null or false.
 */
#include <sndfile.h>

#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"

namespace engine {

SoundClipPtr SoundClip::loadFile(const std::filesystem::path& file) {
  // Zeroed because libsndfile wants format 0 when opening for reading, except for raw files.
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) {
    Log::error("Sound clip \"" + file.string() + "\" could not be read: " + sf_strerror(nullptr));
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    sf_close(sf);
    Log::error("Sound clip \"" + file.string() + "\" has no usable format");
    return nullptr;
  }
  std::vector<float> data(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t read = sf_readf_float(sf, data.data(), info.frames);
  sf_close(sf);
  if (read < 0) read = 0;
  // A short read shrinks the buffer to the frames decoded, so no silent tail is left.
  data.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
  return std::make_shared<const SoundClip>(file.stem().string(), info.channels, info.samplerate, std::move(data));
}

bool SoundClip::saveWav(const std::filesystem::path& file) const {
  SF_INFO info{};
  info.channels = channels_;
  info.samplerate = sampleRate_;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sf) {
    Log::error("Sound clip \"" + name_ + "\" could not be written to \"" + file.string() +
               "\": " + sf_strerror(nullptr));
    return false;
  }
  // Samples beyond full scale are clipped rather than wrapped around.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_count_t written = sf_writef_float(sf, data_.data(), frames_);
  // Closing can fail too, while flushing pending data, so its result counts towards success.
  int closed = sf_close(sf);
  if (written != frames_ || closed != 0) {
    Log::error("Sound clip \"" + name_ + "\" was not written whole to \"" + file.string() + "\"");
    return false;
  }
  return true;
}

}  // namespace engine
