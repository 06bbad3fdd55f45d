#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

// A folder of the fuzzer's own for the files it writes its inputs to, memory-backed when the
// system has it (every input is written and synced), removed when the program ends. Kept in a
// function's static, so that it is made on the first input.
class ScratchFolder {
 public:
  // Named `prefix` and six random characters, holding the empty folder `inside` where one is named.
  explicit ScratchFolder(const std::string& prefix, const std::string& inside = "") {
    std::error_code ec;
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                    : std::filesystem::temp_directory_path();
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    if (!inside.empty()) std::filesystem::create_directories(path_ / inside);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzzing
