/*
 * Hands each log line to the registered sinks, or to standard error when there are none. The level
 * helpers all go through write, and the sinks sit in a static map under rising ids, so they run in
 * the order they were added. LogCapture is such a sink for as long as it lives and copies the
 * lines for later searches.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct Sinks {
  std::map<int, Log::Sink> sinks;
  int next = 1;
};

Sinks& sinks() {
  static Sinks s;
  return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  auto& s = sinks();
  if (s.sinks.empty()) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
    return;
  }
  // A sink may add or remove sinks while it runs; iterate over a snapshot of the ids.
  std::vector<int> ids;
  for (auto& [id, sink] : s.sinks) ids.push_back(id);
  for (int id : ids) {
    // An earlier sink may have removed this one, so it is looked up again.
    auto it = s.sinks.find(id);
    if (it != s.sinks.end()) it->second(level, text);
  }
}

int Log::addSink(Sink sink) {
  auto& s = sinks();
  int id = s.next++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::removeSink(int id) { sinks().sinks.erase(id); }

LogCapture::LogCapture() {
  // The lambda holds this, so the destructor must remove the sink. The text is copied because the
  // view may not outlive the call.
  sink_ = Log::addSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture() { Log::removeSink(sink_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(LogLevel level, std::string_view text) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}

// Counts lines, not occurrences: a line holding the text twice adds one, and an empty text matches
// every line.
size_t LogCapture::count(std::string_view text) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

}  // namespace engine
