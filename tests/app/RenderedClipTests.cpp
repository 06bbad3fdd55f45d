/*
 * Loads the packaged WAV clips and measures length, onset, pitch, loudness and brightness, then
 * runs the asset generator again and compares its files byte for byte. Pitch comes from
 * strongestFrequency, which probes single frequencies with magnitudeAt on an ever finer grid.
 * Brightness comes from spectralCentroid, which weighs the whole spectrum from fft. A clip that
 * cannot be loaded has rate 0, so the tests assert the rate before they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "app/AssetCatalog.h"
#include "app/assets/AnimalVoices.h"
#include "engine/audio/SoundClip.h"
#include "tests/support/TempFolder.h"

// Measurements over the clips the build made: what a child hears, not how the generator works.
namespace {

using app::assets::kFigures;
using app::assets::kForms;
using app::assets::kShapes;

// Rate 0 marks a clip that was not loaded; seconds() divides by it, so check the rate first.
struct Clip {
  std::vector<double> samples;
  int rate = 0;
  double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

Clip load(const std::string& name) {
  auto c = engine::SoundClip::loadFile(std::filesystem::path(VUM_APP_RESOURCES) / "Sounds" / (name + ".wav"));
  Clip out;
  if (!c) return out;
  out.rate = c->frequency();
  // Only the first channel is kept, so the measurements of a stereo clip would describe that
  // channel alone.
  for (int i = 0; i < c->samples(); ++i) out.samples.push_back(c->sample(i, 0));
  return out;
}

// The default end means the whole clip, and an end past the last sample is cut back. An empty
// range gives 0 instead of a division by zero.
double rms(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// Magnitude of the Hann-windowed part of the clip at one frequency.
double magnitudeAt(const Clip& c, size_t from, size_t to, double hz) {
  // Sums the samples against a rotating unit vector of the wanted frequency: a matching tone adds
  // up, others largely cancel. Time is counted from `from`, which alters the phase of the sum but
  // not its magnitude. The caller keeps `to` within the clip.
  std::complex<double> sum = 0;
  const double n = static_cast<double>(to - from);
  for (size_t i = from; i < to; ++i) {
    const double k = static_cast<double>(i - from);
    // The weight rises from 0 at the start to 1 in the middle and falls again, so a cycle cut off
    // at either end spreads less into neighbouring frequencies.
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / n);
    sum += c.samples[i] * window * std::polar(1.0, -2 * std::numbers::pi * hz * k / c.rate);
  }
  return std::abs(sum);
}

// The strongest frequency between `low` and `high` Hz over the part from..to seconds, found to
// a tenth of a cent.
double strongestFrequency(const Clip& c, double from, double to, double low, double high) {
  // The end is cut to the clip's length because magnitudeAt indexes the samples unchecked.
  const auto a = static_cast<size_t>(from * c.rate), b = std::min(c.samples.size(), static_cast<size_t>(to * c.rate));
  double best = low, bestMagnitude = -1;
  // The first pass walks the whole range in 10 cent steps, the second covers 10 cents either side
  // of the best in steps of 1, the third 1 cent either side in steps of 0.1. For 440 Hz searched
  // from 440 / 1.2 to 440 * 1.2 the range is about 631 cents, so the first pass takes 64 probes.
  for (double step : {10.0, 1.0, 0.1}) {
    const double span = step == 10.0 ? 1200 * std::log2(high / low) : step * 10;
    const double start = step == 10.0 ? low : best * std::pow(2.0, -span / 1200);
    for (double cents = 0; cents <= (step == 10.0 ? span : 2 * span); cents += step) {
      const double hz = start * std::pow(2.0, cents / 1200);
      const double m = magnitudeAt(c, a, b, hz);
      // The best magnitude carries over between passes, so a finer pass replaces the frequency
      // only with a stronger one.
      if (m > bestMagnitude) {
        bestMagnitude = m;
        best = hz;
      }
    }
  }
  return best;
}

// Signed distance on a logarithmic scale: an octave up is 1200, an octave down -1200 and a
// semitone 100.
double cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

// In-place radix-2 transform; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the elements in bit-reversed order, with j counting as i does but from the top bit down.
  // For n = 8, i = 1 pairs with j = 4; the test i < j swaps that pair once and not back again at i
  // = 4.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Joins neighbouring transforms of half the length into one of length len, doubling until it
  // spans the array. Both inputs are read into u and v before either place is overwritten.
  for (size_t len = 2; len <= n; len <<= 1) {
    const auto w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> z = 1;
      for (size_t k = 0; k < len / 2; ++k, z *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * z;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The mean frequency weighted by magnitude, in Hz: a brighter sound gives a higher value.
double spectralCentroid(const Clip& c) {
  size_t n = 1;
  while (n < c.samples.size()) n <<= 1;
  // The places past the last sample stay zero, which pads the clip to the power of two that fft
  // needs.
  std::vector<std::complex<double>> a(n);
  std::copy(c.samples.begin(), c.samples.end(), a.begin());
  fft(a);
  double weighted = 0, total = 0;
  // Bin 0 is a constant offset, not sound, and the upper half mirrors the lower for real samples,
  // so both are left out. Bin k stands for k * rate / n Hz.
  for (size_t k = 1; k < n / 2; ++k) {
    const double m = std::abs(a[k]);
    weighted += m * static_cast<double>(k) * c.rate / static_cast<double>(n);
    total += m;
  }
  return weighted / total;
}

TEST(RenderedClips, NoteShapesStartAtOnceInTuneAnOctaveApartAndEvenlyLoud) {
  std::vector<double> loudness;
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(std::string(shape.name));
    std::vector<double> measured;
    for (const auto& form : kForms) {
      const std::string name = std::string(shape.name) + std::string(form.suffix);
      SCOPED_TRACE(name);
      const Clip c = load(name);
      ASSERT_GT(c.rate, 0) << "the clip is packaged";
      EXPECT_NEAR(c.seconds(), form.seconds, 0.001);
      double peak = 0;
      for (double s : c.samples) peak = std::max(peak, std::abs(s));
      // The onset is the first sample above a tenth of the peak. In a silent clip none is, so the
      // onset becomes the clip's full length and the check below fails.
      const auto onset =
          std::find_if(c.samples.begin(), c.samples.end(), [peak](double s) { return std::abs(s) > 0.1 * peak; }) -
          c.samples.begin();
      EXPECT_LT(static_cast<double>(onset) / c.rate, 0.005) << "starts within 5 ms";
      // The sustained part, after the mallet's strike: twenty periods, which end before a roll
      // strikes again.
      const double expected = shape.hz * form.pitch;
      // Above 250 Hz the 0.08 s minimum holds; a lower note needs longer, for example 20 / 100 =
      // 0.2 s at 100 Hz. The search reaches about 316 cents either way, so the octave harmonic
      // lies outside it.
      const double hz =
          strongestFrequency(c, 0.02, 0.02 + std::max(0.08, 20 / expected), expected / 1.2, expected * 1.2);
      EXPECT_NEAR(cents(hz, expected), 0, 5) << "measured " << hz << " Hz";
      measured.push_back(hz);
      // RMS is kept in decibels, so the spread checked at the end is a ratio: 1.5 dB is about 19
      // percent in amplitude.
      if (form.suffix == "_n") loudness.push_back(20 * std::log10(rms(c.samples)));
    }
    ASSERT_EQ(measured.size(), kForms.size());
    // The indices rely on the order of kForms: normal, then high, then low.
    EXPECT_NEAR(cents(measured[1], measured[0]), 1200, 5) << "high is an octave above normal";
    EXPECT_NEAR(cents(measured[2], measured[0]), -1200, 5) << "low is an octave below normal";
  }
  ASSERT_EQ(loudness.size(), kShapes.size());
  const auto [quiet, loud] = std::minmax_element(loudness.begin(), loudness.end());
  EXPECT_LE(*loud - *quiet, 1.5) << "RMS of the normal forms from " << *quiet << " to " << *loud << " dB";
}

TEST(RenderedClips, FiguresSoundApart) {
  std::vector<double> centroids;
  for (const auto& f : kFigures) {
    const Clip c = load(app::assets::figureSound(f.name, "normal"));
    ASSERT_GT(c.rate, 0) << f.name;
    EXPECT_NEAR(c.seconds(), f.normalSeconds, 0.001) << f.name;
    // One value per figure in the order of kFigures, so the index below also finds the name.
    centroids.push_back(spectralCentroid(c));
  }
  for (size_t i = 0; i < centroids.size(); ++i)
    for (size_t j = i + 1; j < centroids.size(); ++j) {
      // The gap is taken relative to the lower centroid: 1000 and 1150 Hz are 0.15 apart and pass,
      // 1000 and 1050 Hz are 0.05 apart and fail.
      const double apart = std::abs(centroids[i] - centroids[j]) / std::min(centroids[i], centroids[j]);
      EXPECT_GE(apart, 0.10) << kFigures[i].name << " (" << centroids[i] << " Hz) and " << kFigures[j].name << " ("
                             << centroids[j] << " Hz)";
    }
}

// Each animal's voice glides: the pitch heard follows the contour it was designed with (looked for
// within a few semitones of it, so a strong formant harmonic is not taken for the voice) and
// spans at least two semitones.
TEST(RenderedClips, AnimalVoicesMoveInPitch) {
  for (const auto& f : kFigures)
    for (const char* kind : {"normal", "sample"}) {
      const auto calls = app::assets::animalVoice(f.name, kind);
      // A figure without a designed voice for this kind has no contour to follow.
      if (!calls) continue;
      SCOPED_TRACE(app::assets::figureSound(f.name, kind));
      const Clip c = load(app::assets::figureSound(f.name, kind));
      ASSERT_GT(c.rate, 0);
      constexpr double kWindow = 0.03;
      // The level of the loudest 30 ms window, found in 10 ms steps, is the measure for leaving
      // out quiet windows below.
      const double loudest = [&] {
        double m = 0;
        for (double t = 0; t + kWindow < c.seconds(); t += 0.01)
          m = std::max(m, rms(c.samples, static_cast<size_t>(t * c.rate), static_cast<size_t>((t + kWindow) * c.rate)));
        return m;
      }();
      double lowest = 1e9, highest = 0;
      int frames = 0, following = 0;
      for (double t = 0; t + kWindow < c.seconds(); t += 0.01) {
        // The contour is read at the window's middle, because the measured pitch stands for the
        // whole 30 ms. Moments without a designed pitch are passed over.
        const auto designed = app::assets::designedPitch(*calls, t + kWindow / 2);
        if (!designed) continue;
        // Below a tenth of the loudest window, 20 dB down, the pitch is not judged.
        if (rms(c.samples, static_cast<size_t>(t * c.rate), static_cast<size_t>((t + kWindow) * c.rate)) <
            0.1 * loudest)
          continue;
        const double hz = strongestFrequency(c, t, t + kWindow, *designed / 1.3, *designed * 1.3);
        ++frames;
        if (std::abs(cents(hz, *designed)) < 100) ++following;
        lowest = std::min(lowest, hz);
        highest = std::max(highest, hz);
      }
      // Without enough windows the share below would hold trivially, as 0 >= 0, and the pitch
      // range would still have its starting values.
      ASSERT_GT(frames, 5);
      // Whole-number division rounds the limit down: of 12 windows 9 must follow.
      EXPECT_GE(following, frames * 8 / 10) << following << " of " << frames << " windows within a semitone";
      EXPECT_GE(cents(highest, lowest), 200) << "from " << lowest << " to " << highest << " Hz";
    }
}

// A file that cannot be opened gives an empty list, so a missing packaged file differs from a
// generated one with content.
std::vector<char> bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RenderedClips, GeneratorMakesTheSameBytesAgain) {
  testing_support::TempFolder out;
  const std::string command =
      std::string(VUM_ASSET_GENERATOR) + " " + out.path().string() + " " + VUM_ART + " " + VUM_SOUNDFONT;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path())) {
    if (!entry.is_regular_file()) continue;
    const auto relative = std::filesystem::relative(entry.path(), out.path());
    ++files;
    // Comparing inside EXPECT_TRUE lets a failure name the file without printing its bytes.
    EXPECT_TRUE(bytes(entry.path()) == bytes(std::filesystem::path(VUM_APP_RESOURCES) / relative)) << relative;
  }
  // Guards against a run that succeeds but writes little or nothing, where the loop would have
  // nothing to compare.
  EXPECT_GT(files, 100);
}

}  // namespace
