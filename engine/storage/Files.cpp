/*
 * Reads and writes whole files through POSIX calls, reporting failures as text rather than by
 * exceptions of its own. writeFileAtomic() fills a temporary file beside the target and renames it
 * over the target, so a reader finds either the old content or the new. Temporary files left by an
 * interrupted run are recognised by their name pattern and deleted by removeStaleTemporaryFiles().
 * Reading goes through readFilePieces(), on which the whole-file functions are built.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

namespace engine::storage {
namespace {

// The error code comes in as a value, since building the text may itself change errno.
std::string reason(const std::string& step, const std::filesystem::path& path, int err) {
  return step + " '" + path.string() + "': " + std::strerror(err);
}

// Closes the descriptor and removes the temporary file unless the write went through.
class TempFile {
 public:
  TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  // Covers every early return of writeFileAtomic(): whatever fails, the descriptor is closed and
  // the temporary file removed.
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
    // Cleared even when close failed, so that the destructor does not close a number that may by
    // then belong to another file.
    fd_ = -1;
    return rc;
  }
  void commit() { committed_ = true; }

 private:
  int fd_;
  std::filesystem::path path_;
  bool committed_ = false;
};

constexpr std::string_view TEMP_MARK = ".tmp-";

// "." + the file's name + uniqueSuffix() names a temporary file; isTemporaryName knows them again.
std::string uniqueSuffix() {
  // The process id separates running processes, the seed separates runs that get the same id, and
  // the counter separates writes within a run, from several threads too. A name looks like
  // ".save.json.tmp-412-99-0".
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::ostringstream s;
  s << TEMP_MARK << ::getpid() << '-' << seed << '-' << counter++;
  return s.str();
}

bool isTemporaryName(std::string_view name) {
  // Searched from the end, as the file's own name may contain the mark. A position below 2 would
  // leave no name between the dot and the mark: ".a.tmp-1-2-3" passes, ".tmp-1-2-3" does not.
  const size_t mark = name.rfind(TEMP_MARK);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return false;
  std::string_view numbers = name.substr(mark + TEMP_MARK.size());
  int groups = 0;
  bool inGroup = false;
  for (char c : numbers) {
    if (c >= '0' && c <= '9') {
      if (!inGroup) ++groups;
      inGroup = true;
    } else if (c == '-' && inGroup) {
      inGroup = false;
    } else {
      return false;
    }
  }
  // Exactly three numbers joined by single dashes; inGroup is false when the text ends in a dash.
  return groups == 3 && inGroup;
}

// Returns 0, or -1 with errno set, as rename does; a taken name gives EEXIST on both paths, which
// moveAside() relies on.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // A file system without the flag (or a system without the call, as the browser's): the name
  // was free a moment ago, and nothing else of the app moves files aside at the same time.
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link also counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Writes all of bytes; false with errno set when the system refused.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may accept only part: if 4 of 10 bytes went out, the next turn offers the other 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

WriteResult writeFileAtomic(const std::filesystem::path& file, std::string_view content, unsigned mode) {
  const std::string_view pieces[] = {content};
  return writeFileAtomic(file, pieces, mode);
}

// The order carries the guarantee: write, sync and close the temporary file, rename it, then sync
// the folder. Until the rename, a failure leaves the old file untouched. The temporary file lives
// in the same folder because rename does not work across file systems.
WriteResult writeFileAtomic(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                            unsigned mode) {
  if (file.filename().empty()) return {false, "no file name in '" + file.string() + "'"};
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";

  int fd = -1;
  std::filesystem::path tempPath;
  // Only a name that is already taken is worth another try; any other error returns at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tempPath = folder / ("." + file.filename().string() + uniqueSuffix());
    // O_EXCL makes the call fail instead of opening an existing file. The mode, reduced by the
    // umask, becomes that of the final file, whatever the replaced one had.
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) return {false, reason("cannot create a temporary file", tempPath, errno)};
  }
  if (fd < 0) return {false, reason("cannot create a temporary file", tempPath, EEXIST)};
  TempFile temp(fd, tempPath);

  // Small pieces are gathered into a buffer and written with it; a large one goes out as it is, so
  // that neither thousands of small writes nor a copy of megabytes is made.
  constexpr size_t kGathered = size_t{256} * 1024;
  std::string gathered;
  auto put = [&](std::string_view bytes) { return writeAll(temp.fd(), bytes); };
  for (std::string_view piece : pieces) {
    // Pieces under 64 KiB are gathered until 256 KiB are reached. Given 10 KiB and then 100 KiB,
    // the first waits in the buffer; the second flushes it, which keeps the order, and is then
    // written directly. A single piece is never copied.
    if (pieces.size() > 1 && piece.size() < kGathered / 4) {
      if (gathered.empty()) gathered.reserve(kGathered);
      gathered += piece;
      if (gathered.size() < kGathered) continue;
      // Its bytes are already in the buffer that is about to be written, so it must not go out a
      // second time.
      piece = {};
    }
    if (!gathered.empty() && !put(gathered)) return {false, reason("cannot write", tempPath, errno)};
    gathered.clear();
    if (!piece.empty() && !put(piece)) return {false, reason("cannot write", tempPath, errno)};
  }
  if (!gathered.empty() && !put(gathered)) return {false, reason("cannot write", tempPath, errno)};
  // Without this, a crash soon after the rename could leave the new name with missing content.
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
  // EINVAL comes from file systems that cannot sync a folder, so it is not worth a warning.
  if (::fsync(dir) != 0 && errno != EINVAL)
    Log::warning("Wrote " + file.string() + " but " + reason("cannot sync the folder", folder, errno));
  ::close(dir);
  return {};
}

// A missing file and a failed read both give nullopt; readFileOrReason() tells them apart.
std::optional<std::string> readFile(const std::filesystem::path& file) { return readFileOrReason(file).text; }

// Hands the file over in pieces of at most 64 KiB. The results are found, stopped by the callback,
// and the error; a missing file is none of these and has no error text. Each view points into the
// local buffer and is valid only during its call.
PieceReadResult readFilePieces(const std::filesystem::path& file,
                               const std::function<bool(std::string_view)>& onPiece) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    // ENOTDIR means that a parent in the path is a file, so the target cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return {false, false, reason("cannot look at", file, errno)};
  }
  if (S_ISDIR(st.st_mode)) return {false, false, "'" + file.string() + "' is a folder, not a file"};
  // Opening a named pipe, for one, could block until a writer turns up.
  if (!S_ISREG(st.st_mode)) return {false, false, "'" + file.string() + "' is not a regular file"};
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {false, false, reason("cannot open", file, errno)};
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      const int err = errno;
      ::close(fd);
      return {false, false, reason("cannot read", file, err)};
    }
    if (!onPiece(std::string_view(buffer, static_cast<size_t>(n)))) {
      ::close(fd);
      return {true, true, {}};
    }
  }
  ::close(fd);
  return {true, false, {}};
}

ReadResult readFileOrReason(const std::filesystem::path& file) {
  std::string text;
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Only a hint that spares reallocations; the amount read is decided by the loop, even if the
  // file changes size meanwhile.
  if (!ec) text.reserve(static_cast<size_t>(size));
  PieceReadResult result = readFilePieces(file, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  // Checked before found: text collected before a read error is dropped rather than returned as if
  // complete.
  if (!result.error.empty()) return {std::nullopt, std::move(result.error)};
  if (!result.found) return {};
  return {std::move(text), {}};
}

// Keeps earlier files set aside: with the suffix ".bad", "save.json" becomes "save.json.bad", then
// "save.json.bad-2", up to "-100". Only a taken name leads to the next try.
MoveResult moveAside(const std::filesystem::path& file, std::string_view suffix) {
  constexpr int MAX_TRIES = 100;
  for (int n = 1; n <= MAX_TRIES; ++n) {
    std::filesystem::path to = file;
    to += std::string(suffix);
    if (n > 1) to += "-" + std::to_string(n);
    if (renameNoReplace(file, to) == 0) return {to, {}};
    if (errno != EEXIST && errno != ENOTEMPTY) return {{}, reason("cannot move aside", file, errno)};
  }
  return {{}, "cannot move aside '" + file.string() + "': " + std::to_string(MAX_TRIES) + " names are taken"};
}

size_t removeStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds minAge) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  // Younger files may belong to a write still under way, so they are left alone.
  const auto before = fs::file_time_type::clock::now() - minAge;
  size_t removed = 0;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    // symlink_status looks at the entry itself, so a symbolic link with a matching name is
    // skipped.
    if (!isTemporaryName(path.filename().string()) || !fs::is_regular_file(it->symlink_status(ec))) continue;
    const auto changed = fs::last_write_time(path, ec);
    // A file whose time cannot be read, perhaps because it has just been renamed, is skipped too.
    if (ec || changed > before) continue;
    if (::unlink(path.c_str()) == 0) {
      ++removed;
    } else {
      Log::warning(reason("Cannot remove the stale temporary file", path, errno));
    }
  }
  return removed;
}

bool fileExists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

bool removeFile(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) == 0) return true;
  // The aim is that the file is gone, so one that was never there counts as success.
  if (errno == ENOENT) return true;
  return false;
}

}  // namespace engine::storage
