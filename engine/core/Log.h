#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

// The developer console log. Every line goes to each registered sink; with no sink registered a
// line goes to standard error, so nothing is ever silently dropped.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void info(std::string_view text);
  static void warning(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  // Returns an id for removeSink.
  static int addSink(Sink sink);
  static void removeSink(int id);
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line written while it exists; tests read what the code logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  bool contains(LogLevel level, std::string_view text) const;
  size_t count(std::string_view text) const;
  // Lines of one level, in order.
  std::vector<std::string> texts(LogLevel level) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int sink_;
};

}  // namespace engine
