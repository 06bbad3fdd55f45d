// The headless runner's script reader on arbitrary text: it reads the script or names the line
// it cannot read; the steps it reads are known commands in the order of their lines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/HeadlessRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  app::Script script;
  auto error = app::HeadlessRunner::parse(text, script);
  if (error && error->message.find("script line ") != 0) std::abort();
  int previous = 0;
  for (const auto& step : script.steps) {
    if (step.command.empty() || step.line <= previous) std::abort();
    previous = step.line;
  }
  return 0;
}
