#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Every packaged clip of the app: how each one is made.
namespace app::assets {

inline constexpr int kSoundRate = 22050;

struct ClipJob {
  std::string name;  // "Sounds/<name>.wav"
  std::function<std::vector<float>()> make;
};

// The jobs of every clip; each one is independent of the others, so they may run in any order.
std::vector<ClipJob> soundJobs(const std::filesystem::path& soundFont);

}  // namespace app::assets
