#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

void printUsage() {
  std::puts(
      "usage: vumplay [--headless] [--seconds S]\n"
      "  --headless   run on the simulated clock without a window, printing the console log\n"
      "  --seconds S  how long the headless run lasts (default 3)");
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      printUsage();
      return 0;
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::stod(argv[++i]);
    } else if (a == "--headless") {
      // The only mode so far.
    } else {
      std::fprintf(stderr, "vumplay: unknown argument '%s'\n", argv[i]);
      printUsage();
      return 2;
    }
  }

  engine::World world;
  int sink = engine::Log::addSink([&](engine::LogLevel level, std::string_view text) {
    std::printf("[%8.3f] %-7s %.*s\n", world.time().time(), engine::logLevelName(level), static_cast<int>(text.size()),
                text.data());
  });
  world.registerScene(0, [](engine::World& w) { w.create("Start"); });
  world.loadScene(0);
  engine::Log::info("Start scene loaded");
  world.runFor(seconds);
  world.quit();
  engine::Log::info("Quit after " + std::to_string(world.time().frameCount()) + " frames");
  engine::Log::removeSink(sink);
  return 0;
}
