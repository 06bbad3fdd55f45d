/*
 * Turns WAVE bytes into a SoundClip and back. Loading reads the whole file into memory, walks its
 * chunks to note the format and where the samples lie, and converts them to floats only after the
 * walk, so the two chunks may come in either order. Saving builds the complete file in a string,
 * with 16-bit samples whatever the clip was loaded from, before it opens the target. Failures are
 * logged and come back as a null clip or false.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"

// The browser build's clip files, without libsndfile: RIFF WAVE with 16-bit integer or 32-bit
// float samples, the formats the asset generator writes.
namespace engine {

namespace {

// The top byte is widened to unsigned first: shifted by 24 as an int, a byte of 128 or more would
// not fit.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& out, uint16_t v) {
  out += char(v & 0xff);
  out += char(v >> 8);
}

SoundClipPtr unreadable(const std::filesystem::path& file, const std::string& why) {
  Log::error("Sound clip \"" + file.string() + "\" could not be read: " + why);
  return nullptr;
}

}  // namespace

SoundClipPtr SoundClip::loadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return unreadable(file, "it cannot be opened");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return unreadable(file, "not a WAVE file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const size_t size = le32(b + at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap below zero.
    if (size > bytes.size() - body) return unreadable(file, "a chunk runs past the end");
    if (std::memcmp(b + at, "fmt ", 4) == 0 && size >= 16) {
      format = le16(b + body);
      channels = le16(b + body + 2);
      rate = static_cast<int>(le32(b + body + 4));
      bits = le16(b + body + 14);
    } else if (std::memcmp(b + at, "data", 4) == 0) {
      data = b + body;
      dataSize = size;
    }
    // Chunks start on even offsets, so an odd size is followed by a padding byte: a 5-byte body
    // moves the walk on by 6.
    at = body + size + (size & 1);
  }
  const bool pcm16 = format == 1 && bits == 16;
  const bool float32 = format == 3 && bits == 32;
  if (!data || channels < 1 || rate < 1 || !(pcm16 || float32))
    return unreadable(file, "not 16-bit integer or 32-bit float samples");
  // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
  const size_t count = dataSize / (bits / 8) / size_t(channels) * size_t(channels);
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    if (pcm16) {
      samples[i] = static_cast<int16_t>(le16(data + 2 * i)) / 32768.0f;
    } else {
      const uint32_t word = le32(data + 4 * i);
      std::memcpy(&samples[i], &word, sizeof word);
    }
  }
  return std::make_shared<const SoundClip>(file.stem().string(), channels, rate, std::move(samples));
}

bool SoundClip::saveWav(const std::filesystem::path& file) const {
  std::string out;
  const auto dataBytes = static_cast<uint32_t>(data_.size() * 2);
  out += "RIFF";
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
  // header, then the samples.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, static_cast<uint16_t>(channels_));
  put32(out, static_cast<uint32_t>(sampleRate_));
  put32(out, static_cast<uint32_t>(sampleRate_ * channels_ * 2));
  put16(out, static_cast<uint16_t>(channels_ * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (float s : data_) {
    // Samples beyond full scale are clipped rather than wrapped around.
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    put16(out, static_cast<uint16_t>(v));
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A failed open or write leaves the stream in a failed state that flushing does not clear, so
  // this one check covers all three steps.
  if (!f.flush()) {
    Log::error("Sound clip \"" + name_ + "\" was not written whole to \"" + file.string() + "\"");
    return false;
  }
  return true;
}

}  // namespace engine
