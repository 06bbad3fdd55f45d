/*
 * Times three costs of the localization code: its first use, a language switch and a single text
 * lookup. Each benchmark makes a scratch data folder and a world, and sets a Spanish device, so
 * the start language is ES. The engine's static state and the current world are shared by the
 * whole process. So the state is reset, the world made current and the folders applied before the
 * first localization call, and both are cleared again at the end.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "localization/QertoLanguage.h"

namespace {

using namespace Qerto::Framework::Localization;

struct Folders {
  // The process id in the name keeps two runs at the same time out of each other's folder.
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("vum-bench-l10n-" + std::to_string(getpid()));
  Folders() { std::filesystem::create_directories(data); }
  ~Folders() { std::filesystem::remove_all(data); }
  void apply() const {
    engine::storage::Resources::useDefaultRoot();
    engine::storage::DataFolder::setPath(data);
    engine::device::Device::setSystemLanguage(engine::device::SystemLanguage::Spanish);
    engine::device::Device::setCultureName("es-MX");
  }
};

// First use on the shipped resources: the settings, the availability check of all 205 codes and
// every sheet of the start language, with the broadcast over a small scene.
void BM_FirstUse(benchmark::State& state) {
  Folders folders;
  engine::World world;
  for (int i = 0; i < 20; ++i) world.create("Object " + std::to_string(i));
  for (auto _ : state) {
    // The reset makes every iteration a first use again; it and the setup stay out of the measured
    // time.
    state.PauseTiming();
    engine::StaticState::resetAll();
    engine::World::setCurrent(&world);
    folders.apply();
    state.ResumeTiming();
    benchmark::DoNotOptimize(QertoLanguage::CurrentLanguage());
  }
  if (QertoLanguage::CurrentLanguage() != LanguageCode::ES) state.SkipWithError("the start language is not ES");
  engine::StaticState::resetAll();
  engine::World::setCurrent(nullptr);
}
BENCHMARK(BM_FirstUse)->Unit(benchmark::kMillisecond);

// A switch alone: every sheet of one language read, parsed and broadcast.
void BM_Switch(benchmark::State& state) {
  Folders folders;
  engine::StaticState::resetAll();
  engine::World world;
  engine::World::setCurrent(&world);
  folders.apply();
  QertoLanguage::CurrentLanguage();
  // The start language is ES, so the first switch goes to EN and no iteration asks for the
  // language already in use.
  bool english = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QertoLanguage::SwitchLanguage(english ? LanguageCode::EN : LanguageCode::ES));
    english = !english;
  }
  engine::StaticState::resetAll();
  engine::World::setCurrent(nullptr);
}
BENCHMARK(BM_Switch)->Unit(benchmark::kMicrosecond);

void BM_Get(benchmark::State& state) {
  Folders folders;
  engine::StaticState::resetAll();
  engine::World world;
  engine::World::setCurrent(&world);
  folders.apply();
  const std::string key = "ERROR_NO_INTERNET", sheet = "LOGIN_PANEL";
  // Loads the sheets before the loop, which then times lookups alone.
  QertoLanguage::CurrentLanguage();
  for (auto _ : state) benchmark::DoNotOptimize(QertoLanguage::Get(key, sheet));
  engine::StaticState::resetAll();
  engine::World::setCurrent(nullptr);
}
BENCHMARK(BM_Get);

}  // namespace
