#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Processor time in seconds, of every thread: a software OpenGL renderer draws on threads of
// its own, and the X server copies each presented frame in its process.
namespace processor_time {

inline double ofThisProcess() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The user and system time of a process from /proc, or a negative number once it is gone.
inline double ofProcess(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name in parentheses may hold spaces: the fields count from after it.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stoll(field);
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The command name and parent of a process from /proc/<pid>/stat; false once it is gone.
inline bool nameAndParent(const std::filesystem::path& stat, std::string& name, pid_t& parent) {
  std::ifstream in(stat);
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  std::string state;
  return bool(rest >> state >> parent);
}

// The X server xvfb-run started for this program: an Xvfb whose parent is one of this program's
// ancestors (xvfb-run's shell); 0 when there is none.
inline pid_t xServerBeside() {
  std::set<pid_t> ancestors;
  std::string name;
  for (pid_t p = getppid(), parent = 0; p > 1 && ancestors.insert(p).second; p = parent)
    if (!nameAndParent("/proc/" + std::to_string(p) + "/stat", name, parent)) break;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t parent = 0;
    if (nameAndParent(entry.path() / "stat", name, parent) && name == "Xvfb" && ancestors.count(parent))
      return pid_t(std::stol(pid));
  }
  return 0;
}

}  // namespace processor_time
