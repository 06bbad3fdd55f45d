#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/VumAppTypes.h"

namespace Qerto::Framework::Managers {

// The sessions cache of VumSaveCache: the batch in memory (none until first needed, and again
// after a confirmed report), its file (the current player's at each read and write), the
// default player's sessions handed to a known player, and the state of the flush that reports
// the batch.
//
// The sessions are kept in memory as their compact JSON texts with their UTF-16 sizes, so that
// bounding the cache and writing it never serialize the whole batch again: the file is the
// concatenation of the texts, and the size measure is kept as a running sum.
class SessionsCache {
 public:
  using GameSessionData = VumAppTypes::GameSessionData;
  using ReportSessionsData = VumAppTypes::ReportSessionsData;

  static constexpr std::string_view DEFAULT_FILE = "/sessionsCache_0.db";

  bool inMemory() const { return batch_.has_value(); }
  void forget() { batch_.reset(); }
  // Reads the current player's file into memory. An empty or missing file is no cache; one that
  // cannot be read is moved aside (CacheFile) and the batch starts empty.
  void load();
  // The cached sessions, oldest first, loaded first when needed.
  ReportSessionsData records();
  // Bytes of the batch's JSON text in UTF-16.
  size_t sizeMeasure();
  // Appends an ended session, drops the oldest ones while the batch is over the limit, and writes
  // the file.
  void store(const GameSessionData& session);
  // Appends the default player's sessions, given to userID, and writes the current player's file;
  // the default player's file is deleted only once that write went through. False when there is
  // nothing to claim (no default file, or the current player is the default player).
  bool claimDefault(const std::string& userID);

  // The flush. One runs at a time; one asked for while another runs makes that one run again.
  bool flushing() const { return flush_.running; }
  // True when the caller is to start the flush; false when one runs already.
  bool askForFlush();
  void flushStarts() { flush_.running = true; }
  void flushEnds();
  // Starts one round of the flush, ending the wish for another.
  void roundStarts() { flush_.again = false; }
  bool roundAskedFor() const { return flush_.again; }
  // The batch's text and size measure for a report, which carries the sessions held now.
  std::pair<std::string, int> carry();
  // The report ended, answered or not (its task stopped); true when it was answered.
  bool reportEnded();
  // The reply of the report: a confirmation removes exactly the sessions the report carried.
  void reportAnswered(bool confirmed);

 private:
  struct CachedSession {
    uint64_t serial;  // order of arrival; a report confirms the serials up to the last it carried
    std::string json;
    size_t utf16Units;
  };
  struct Batch {
    std::deque<CachedSession> sessions;
    size_t utf16Units;  // of the whole batch text
    Batch();
  };
  struct Flush {
    bool running = false;
    bool again = false;
    bool reportInFlight = false;
    bool reportAnswered = false;
    uint64_t lastCarriedSerial = 0;
  };

  Batch& loaded();
  void append(Batch& batch, const GameSessionData& session);
  static void takeOver(Batch& batch, CachedSession entry);
  static void dropOldest(Batch& batch);
  void boundAndWrite(Batch& batch);
  static std::string serialize(const Batch& batch);
  bool writeFile(const Batch& batch);

  std::optional<Batch> batch_;
  uint64_t nextSerial_ = 1;
  // The default player's sessions were claimed but their file could not be deleted yet, because
  // the player's own file was not written; the next successful write deletes it.
  bool defaultFileAwaitsDeletion_ = false;
  Flush flush_;
};

}  // namespace Qerto::Framework::Managers
