/*
 * Turns a figure and a mood into a short list of calls, then renders such a list as mono float
 * samples. A call holds contours over its own length, running from 0 to 1, for pitch in semitones
 * above a base frequency and for formant centres in hertz. Rendering builds a harmonic buzz at the
 * moving pitch, adds noise, filters it through the formants and mixes the shaped result into a
 * shared buffer. The intended pitch can also be read straight from the contours, without
 * rendering.
 */
#include "app/assets/AnimalVoices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace app::assets {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// Needs at least one point, in ascending order of position. Positions outside the points hold the
// end values.
double along(const std::vector<ContourPoint>& contour, double at) {
  if (at <= contour.front().at) return contour.front().value;
  for (size_t i = 1; i < contour.size(); ++i)
    if (at <= contour[i].at) {
      const auto& a = contour[i - 1];
      const auto& b = contour[i];
      // The earlier checks leave at strictly above a.at, so the divisor is positive even when two
      // points share a position. Halfway from 0 to 7.6, x is 0.5, the weight is 0.25 * 2 = 0.5 and
      // the result is 3.8.
      const double x = (at - a.at) / (b.at - a.at);
      // Smoothstep between the points: a voice glides, it does not bend at corners.
      return a.value + (b.value - a.value) * x * x * (3 - 2 * x);
    }
  return contour.back().value;
}

AnimalCall meow(double start, double seconds, double baseHz, double rise) {
  return {start,
          seconds,
          baseHz,
          {{0, 0}, {0.35, rise}, {1, rise - 9}},
          {{{0, 650}, {0.4, 1100}, {1, 600}}, {{0, 2200}, {0.4, 1800}, {1, 1200}}, {{0, 3200}, {1, 2900}}},
          5,
          1.0,
          0,
          15,
          0.04};
}

AnimalCall croak(double start, double seconds, double baseHz) {
  return {start, seconds, baseHz, {{0, 0}, {0.4, 3.5}, {1, -1}}, {{{0, 380}, {1, 460}}, {{0, 1150}, {1, 950}}}, 4, 1.0,
          32,    0,       0.08};
}

AnimalCall chirp(double start, double seconds, double baseHz, double sweep) {
  return {start, seconds, baseHz, {{0, 0}, {0.7, sweep}, {1, sweep - 3}}, {{{0, 3600}, {1, 5200}}}, 2, 3.0, 0, 0, 0.0};
}

AnimalCall song(double start, double seconds, double baseHz, double rise) {
  return {start,
          seconds,
          baseHz,
          {{0, 0}, {0.6, rise}, {1, rise - 5}},
          {{{0, 300}, {0.6, 650}, {1, 400}}, {{0, 800}, {0.6, 1100}, {1, 700}}},
          3,
          1.4,
          0,
          25,
          0.02};
}

// A small deterministic noise: the same breath on every build.
struct Noise {
  uint32_t state = 0x12345678u;
  double next() {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 give 0 up to just under 2, so the result lies in [-1, 1).
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

// A band-pass biquad with its centre moved per sample (constant 0 dB peak gain).
struct BandPass {
  // The last two inputs and outputs carry over between samples, so each formant needs its own
  // filter.
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x, double centre, double q, int sampleRate) {
    // The cap keeps the centre below half the sample rate, whatever the contour asks for.
    const double w = kTau * std::min(centre, 0.45 * sampleRate) / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    const double y = (alpha * x - alpha * x2 - (-2 * std::cos(w)) * y1 - (1 - alpha) * y2) / a0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Adds to what the buffer already holds, so overlapping calls sum. The start must not be negative,
// and samples past the end of the buffer are dropped.
void addCall(std::vector<float>& out, const AnimalCall& call, int sampleRate) {
  const auto first = static_cast<size_t>(std::lround(call.start * sampleRate));
  const auto frames = static_cast<size_t>(std::lround(call.seconds * sampleRate));
  std::vector<BandPass> filters(call.formants.size());
  Noise noise;
  double phase = 0;
  for (size_t i = 0; i < frames && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double at = t / call.seconds;
    const double cents = call.vibratoCents * std::sin(kTau * 5.5 * t);
    const double hz = call.baseHz * std::pow(2.0, (along(call.pitch, at) + cents / 100) / 12);
    // Phase is accumulated, not computed from t, because the pitch moves: hz * t would jump
    // whenever hz changed.
    phase += kTau * hz / sampleRate;
    // Removing whole turns leaves sin(k * phase) unchanged for every integer k.
    if (phase > kTau * 1024) phase -= kTau * 1024;
    double buzz = 0;
    // Harmonics stop below half the sample rate to avoid aliasing: at 48000 and 520 Hz, 21600 /
    // 520 gives 41.
    const int harmonics = std::max(1, static_cast<int>(0.45 * sampleRate / hz));
    for (int k = 1; k <= harmonics; ++k) buzz += std::sin(k * phase) / std::pow(k, call.brightness);
    buzz += call.breath * noise.next() * 4;
    double voiced = 0;
    for (size_t f = 0; f < filters.size(); ++f)
      voiced += filters[f].step(buzz, along(call.formants[f], at), call.q, sampleRate) / static_cast<double>(f + 1);
    const double attack = std::min(1.0, t / 0.015);
    const double release = std::min(1.0, (call.seconds - t) / 0.06);
    // Fades in over 15 ms and out over the last 60 ms, which avoids clicks, while the level sinks
    // towards 70%.
    double envelope = attack * release * (1 - 0.3 * at);
    if (call.pulseHz > 0) {
      const double pulse = 0.5 - 0.5 * std::cos(kTau * call.pulseHz * t);
      envelope *= 0.25 + 0.75 * pulse * pulse;
    }
    out[first + i] += static_cast<float>(envelope * voiced);
  }
}

}  // namespace

// Names match exactly, case included; any kind other than "normal" selects the second set.
std::optional<std::vector<AnimalCall>> animalVoice(std::string_view figure, std::string_view kind) {
  const bool normal = kind == "normal";
  if (figure == "Cat")
    return normal ? std::vector{meow(0, 1.0, 520, 7.6)} : std::vector{meow(0, 0.4, 600, 5), meow(0.45, 0.42, 540, 7)};
  if (figure == "Frog")
    return normal ? std::vector{croak(0, 0.3, 130), croak(0.38, 0.36, 120)}
                  : std::vector{croak(0, 0.22, 140), croak(0.3, 0.22, 150), croak(0.62, 0.4, 115)};
  if (figure == "Bird")
    return normal ? std::vector{chirp(0, 0.16, 3000, 9), chirp(0.24, 0.16, 3200, 9), chirp(0.5, 0.3, 2800, 10)}
                  : std::vector{chirp(0, 0.1, 2600, 7), chirp(0.15, 0.1, 2900, 7), chirp(0.3, 0.1, 3200, 6),
                                chirp(0.5, 0.5, 2000, 14)};
  if (figure == "Whale")
    return normal ? std::vector{song(0, 1.45, 110, 15.5)} : std::vector{song(0, 0.6, 130, 9), song(0.65, 0.7, 98, 14)};
  return std::nullopt;
}

// Leaves out vibrato. The end of a call is exclusive, and gaps give no value: the normal Frog is
// silent at 0.34 s, between 0.3 and 0.38.
std::optional<double> designedPitch(const std::vector<AnimalCall>& calls, double t) {
  for (const auto& c : calls)
    if (t >= c.start && t < c.start + c.seconds)
      return c.baseHz * std::pow(2.0, along(c.pitch, (t - c.start) / c.seconds) / 12);
  return std::nullopt;
}

std::vector<float> synthesize(const std::vector<AnimalCall>& calls, int sampleRate, double seconds) {
  std::vector<float> out(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.0f);
  for (const auto& c : calls) addCall(out, c, sampleRate);
  return out;
}

}  // namespace app::assets
