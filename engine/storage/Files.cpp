#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace engine::storage {
namespace {

std::string reason(const std::string& step, const std::filesystem::path& path, int err) {
  return step + " '" + path.string() + "': " + std::strerror(err);
}

// Closes the descriptor and removes the temporary file unless the write went through.
class TempFile {
 public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // Closes now so that a failing close (delayed write errors) is seen before the rename.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void commit() { committed_ = true; }

 private:
  int fd_;
  std::filesystem::path path_;
  bool committed_ = false;
};

std::string uniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::ostringstream s;
  s << ".tmp-" << ::getpid() << '-' << seed << '-' << counter++;
  return s.str();
}

}  // namespace

WriteResult writeFileAtomic(const std::filesystem::path& file, std::string_view content, unsigned mode) {
  if (file.filename().empty()) return {false, "no file name in '" + file.string() + "'"};
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";

  int fd = -1;
  std::filesystem::path tempPath;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tempPath = folder / ("." + file.filename().string() + uniqueSuffix());
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) return {false, reason("cannot create a temporary file", tempPath, errno)};
  }
  if (fd < 0) return {false, reason("cannot create a temporary file", tempPath, EEXIST)};
  TempFile temp(fd, tempPath);

  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(temp.fd(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {false, reason("cannot write", tempPath, errno)};
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(temp.fd()) != 0) return {false, reason("cannot sync", tempPath, errno)};
  if (temp.close() != 0) return {false, reason("cannot close", tempPath, errno)};
  if (::rename(tempPath.c_str(), file.c_str()) != 0) return {false, reason("cannot replace", file, errno)};
  temp.commit();

  // The new content is in place from here on; a folder that cannot be synced only weakens its
  // durability, so that is logged rather than reported as a failed write.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    Log::warning("Wrote " + file.string() + " but " + reason("cannot open the folder to sync it", folder, errno));
    return {};
  }
  if (::fsync(dir) != 0 && errno != EINVAL)
    Log::warning("Wrote " + file.string() + " but " + reason("cannot sync the folder", folder, errno));
  ::close(dir);
  return {};
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

bool fileExists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

bool removeFile(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) == 0) return true;
  if (errno == ENOENT) return true;
  return false;
}

}  // namespace engine::storage
