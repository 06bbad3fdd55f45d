#include "server/GatheredLogWrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace vum::server {

namespace {

constexpr int FRAME_HEADER_BYTES = 24;
// Beyond this, what is held is written at the next frame's end (a big transaction's frames).
constexpr std::size_t MOST_HELD_BYTES = std::size_t{4} << 20;
// SQLite's Unix file system writes at most 128 KiB - 1 bytes in one call (it masks the length
// with 0x1ffff, and reports a full disk for what it left out).
constexpr std::size_t MOST_WRITTEN_AT_ONCE = 0x1ffff;

// The first lock of the shared index is its writer's, as every SQLite process knows it.
constexpr int INDEX_WRITE_LOCK = 0;

sqlite3_vfs* realVfs = nullptr;

// Every file this file system opens has room for one of these before the real file. A database
// file and its log are wrapped; other files (journals of temporary tables) are the real file
// itself, opened in the same place.
struct GatheredFile {
  sqlite3_file base;  // first: SQLite sees a GatheredFile as its sqlite3_file
  sqlite3_file* real = nullptr;
  bool isLog = false;
  GatheredFile* log = nullptr;       // a database file's open log, which its index locks write out
  GatheredFile* database = nullptr;  // a log's database file
  // The log's frames not yet written: held[0] goes at heldAt.
  std::vector<unsigned char> held;
  sqlite3_int64 heldAt = 0;
  bool frameOpen = false;   // held ends with a frame header whose page comes next
  bool commitOpen = false;  // that header is a commit's
};

GatheredFile& gatheredFile(sqlite3_file* f) { return *reinterpret_cast<GatheredFile*>(f); }

sqlite3_int64 heldEnd(const GatheredFile& f) { return f.heldAt + static_cast<sqlite3_int64>(f.held.size()); }

// On a failure, what was not written stays held, to be written before anything else (a commit
// then fails at its own frame).
int writeHeld(GatheredFile& f) {
  std::size_t done = 0;
  int rc = SQLITE_OK;
  while (done < f.held.size() && rc == SQLITE_OK) {
    const std::size_t bytes = std::min(MOST_WRITTEN_AT_ONCE, f.held.size() - done);
    rc = f.real->pMethods->xWrite(f.real, f.held.data() + done, static_cast<int>(bytes),
                                  f.heldAt + static_cast<sqlite3_int64>(done));
    if (rc == SQLITE_OK) done += bytes;
  }
  f.held.erase(f.held.begin(), f.held.begin() + static_cast<std::ptrdiff_t>(done));
  f.heldAt += static_cast<sqlite3_int64>(done);
  if (f.held.empty()) f.frameOpen = f.commitOpen = false;
  return rc;
}

// For the index's locks and barriers, which belong to the database file.
int writeLogOf(sqlite3_file* database) {
  GatheredFile& d = gatheredFile(database);
  return d.log ? writeHeld(*d.log) : SQLITE_OK;
}

// False when there is no memory for it: the write then goes to the file at once, after what
// is held (no exception may leave SQLite's callbacks).
bool holdFrame(GatheredFile& f, const void* data, int bytes, sqlite3_int64 at) {
  const auto* p = static_cast<const unsigned char*>(data);
  try {
    f.held.insert(f.held.end(), p, p + bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (f.held.size() == static_cast<std::size_t>(bytes)) f.heldAt = at;
  return true;
}

int logWrite(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 at) {
  GatheredFile& f = gatheredFile(file);
  const bool follows = !f.held.empty() && at == heldEnd(f);
  if (f.frameOpen && follows && bytes != FRAME_HEADER_BYTES) {
    // The page of the frame held last.
    if (holdFrame(f, data, bytes, at)) {
      const bool commit = f.commitOpen;
      f.frameOpen = f.commitOpen = false;
      return commit || f.held.size() >= MOST_HELD_BYTES ? writeHeld(f) : SQLITE_OK;
    }
  }
  if (bytes == FRAME_HEADER_BYTES && !f.frameOpen && (f.held.empty() || follows)) {
    // A frame header: bytes 4-7 hold the database's size after a commit, 0 in other frames.
    const auto* p = static_cast<const unsigned char*>(data);
    const bool commit = (p[4] | p[5] | p[6] | p[7]) != 0;
    // A commit's header is held only behind frames of its own transaction, where its page
    // follows at once; alone, it may be one SQLite writes again (with new checksums).
    if ((!commit || follows) && holdFrame(f, data, bytes, at)) {
      f.frameOpen = true;
      f.commitOpen = commit;
      return SQLITE_OK;
    }
  }
  if (int rc = writeHeld(f); rc != SQLITE_OK) return rc;
  return f.real->pMethods->xWrite(f.real, data, bytes, at);
}

int gatheredClose(sqlite3_file* file) {
  GatheredFile& f = gatheredFile(file);
  // What cannot be written now is dropped with the file (as at a lock's release).
  int rc = f.isLog ? writeHeld(f) : SQLITE_OK;
  if (f.isLog && f.database) f.database->log = nullptr;
  if (!f.isLog && f.log) f.log->database = nullptr;
  int closed = f.real->pMethods->xClose(f.real);
  f.~GatheredFile();
  return rc != SQLITE_OK ? rc : closed;
}

// Writes what the log holds before anything else reaches the real log file.
template <typename... A>
int thenLog(sqlite3_file* file, int (*sqlite3_io_methods::*method)(sqlite3_file*, A...),
            std::type_identity_t<A>... args) {
  GatheredFile& f = gatheredFile(file);
  if (f.isLog)
    if (int rc = writeHeld(f); rc != SQLITE_OK) return rc;
  return (f.real->pMethods->*method)(f.real, args...);
}

int gatheredRead(sqlite3_file* file, void* data, int bytes, sqlite3_int64 at) {
  return thenLog(file, &sqlite3_io_methods::xRead, data, bytes, at);
}
int gatheredWrite(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 at) {
  if (gatheredFile(file).isLog) return logWrite(file, data, bytes, at);
  return gatheredFile(file).real->pMethods->xWrite(gatheredFile(file).real, data, bytes, at);
}
int gatheredTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return thenLog(file, &sqlite3_io_methods::xTruncate, size);
}
int gatheredSync(sqlite3_file* file, int flags) { return thenLog(file, &sqlite3_io_methods::xSync, flags); }
int gatheredSize(sqlite3_file* file, sqlite3_int64* size) {
  return thenLog(file, &sqlite3_io_methods::xFileSize, size);
}
int gatheredLock(sqlite3_file* file, int level) { return thenLog(file, &sqlite3_io_methods::xLock, level); }
int gatheredUnlock(sqlite3_file* file, int level) { return thenLog(file, &sqlite3_io_methods::xUnlock, level); }
int gatheredCheckReservedLock(sqlite3_file* file, int* out) {
  return thenLog(file, &sqlite3_io_methods::xCheckReservedLock, out);
}
int gatheredControl(sqlite3_file* file, int op, void* arg) {
  return thenLog(file, &sqlite3_io_methods::xFileControl, op, arg);
}
int gatheredSectorSize(sqlite3_file* file) {
  return gatheredFile(file).real->pMethods->xSectorSize(gatheredFile(file).real);
}
int gatheredDeviceCharacteristics(sqlite3_file* file) {
  return gatheredFile(file).real->pMethods->xDeviceCharacteristics(gatheredFile(file).real);
}
int gatheredShmMap(sqlite3_file* file, int region, int bytes, int extend, void volatile** out) {
  return gatheredFile(file).real->pMethods->xShmMap(gatheredFile(file).real, region, bytes, extend, out);
}
int gatheredShmLock(sqlite3_file* file, int offset, int n, int flags) {
  // Taking a lock: what the log holds is written first, or the lock is not taken.
  int rc = writeLogOf(file);
  if (rc != SQLITE_OK && (flags & SQLITE_SHM_LOCK) != 0) return rc;
  // Letting the write lock go at a transaction's end: frames still held belong to no commit (a
  // commit's frames are written before it returns), and another writer may reuse their place in
  // the log once the lock is gone, so frames that could not be written are dropped, not kept
  // for later. (Other locks let go keep them.)
  if (rc != SQLITE_OK && offset <= INDEX_WRITE_LOCK && INDEX_WRITE_LOCK < offset + n) {
    GatheredFile& log = *gatheredFile(file).log;
    log.held.clear();
    log.frameOpen = log.commitOpen = false;
  }
  return gatheredFile(file).real->pMethods->xShmLock(gatheredFile(file).real, offset, n, flags);
}
void gatheredShmBarrier(sqlite3_file* file) {
  writeLogOf(file);  // on a failure, the frames stay held and the next write tries again
  gatheredFile(file).real->pMethods->xShmBarrier(gatheredFile(file).real);
}
int gatheredShmUnmap(sqlite3_file* file, int deleteFlag) {
  writeLogOf(file);
  return gatheredFile(file).real->pMethods->xShmUnmap(gatheredFile(file).real, deleteFlag);
}
int gatheredFetch(sqlite3_file* file, sqlite3_int64 at, int bytes, void** out) {
  return gatheredFile(file).real->pMethods->xFetch(gatheredFile(file).real, at, bytes, out);
}
int gatheredUnfetch(sqlite3_file* file, sqlite3_int64 at, void* page) {
  return gatheredFile(file).real->pMethods->xUnfetch(gatheredFile(file).real, at, page);
}

const sqlite3_io_methods gatheredMethods = {3,
                                            gatheredClose,
                                            gatheredRead,
                                            gatheredWrite,
                                            gatheredTruncate,
                                            gatheredSync,
                                            gatheredSize,
                                            gatheredLock,
                                            gatheredUnlock,
                                            gatheredCheckReservedLock,
                                            gatheredControl,
                                            gatheredSectorSize,
                                            gatheredDeviceCharacteristics,
                                            gatheredShmMap,
                                            gatheredShmLock,
                                            gatheredShmBarrier,
                                            gatheredShmUnmap,
                                            gatheredFetch,
                                            gatheredUnfetch};

constexpr std::size_t realOffset() {
  constexpr std::size_t align = alignof(std::max_align_t);
  return (sizeof(GatheredFile) + align - 1) / align * align;
}

int openGathered(sqlite3_vfs* /*vfs*/, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  if ((flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) == 0)
    return realVfs->xOpen(realVfs, name, file, flags, outFlags);
  auto* f = new (file) GatheredFile{};
  f->base.pMethods = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + realOffset());
  int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
  if (rc != SQLITE_OK || f->real->pMethods == nullptr || f->real->pMethods->iVersion < 3) {
    if (rc == SQLITE_OK) {
      // Without index methods the log cannot be written out at the index's locks.
      if (f->real->pMethods) f->real->pMethods->xClose(f->real);
      rc = SQLITE_CANTOPEN;
    }
    f->~GatheredFile();
    file->pMethods = nullptr;
    return rc;
  }
  if ((flags & SQLITE_OPEN_WAL) != 0) {
    f->isLog = true;
    // SQLite names a log with a pointer that leads to its database's open file.
    sqlite3_file* database = sqlite3_database_file_object(name);
    if (database && database->pMethods == &gatheredMethods) {
      f->database = &gatheredFile(database);
      f->database->log = f;
    }
  }
  f->base.pMethods = &gatheredMethods;
  return SQLITE_OK;
}

sqlite3_vfs gathering;

}  // namespace

const char* gatheredLogWritesVfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    realVfs = sqlite3_vfs_find(nullptr);
    if (!realVfs) throw std::runtime_error("SQLite has no file system");
    gathering = *realVfs;
    gathering.szOsFile = static_cast<int>(realOffset()) + realVfs->szOsFile;
    gathering.pNext = nullptr;
    gathering.zName = "vum-gathered-log";
    gathering.xOpen = openGathered;
    if (sqlite3_vfs_register(&gathering, 0) != SQLITE_OK) throw std::runtime_error("cannot register an SQLite VFS");
  });
  return gathering.zName;
}

}  // namespace vum::server
