#pragma once

#include <vector>

// What every rendered clip goes through before it is written: a clean start, an exact length and
// an even loudness, so the clips of one family sit together.
namespace app::assets {

// Drops what comes before the first sample above -60 dB of the peak.
void trimLeadingSilence(std::vector<float>& samples);
// Cuts or pads to the length, fading the last `fadeSeconds` out so a cut never clicks.
void fitLength(std::vector<float>& samples, int sampleRate, double seconds, double fadeSeconds);
// Scales the clip so that the RMS of its first `windowSeconds` (the part a listener compares) is
// `rms`, without letting the peak pass 0.98.
void normaliseLoudness(std::vector<float>& samples, int sampleRate, double windowSeconds, double rms);

}  // namespace app::assets
