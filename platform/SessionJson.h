#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/VumAppTypes.h"

namespace Qerto::Framework::Managers {

// The compact JSON of game sessions as the sessions cache keeps and writes them, made and read
// without the general JSON library where that gives the very same text: a cache of megabytes
// loads, and a session with a save of megabytes is stored, in a few milliseconds.
class SessionJson {
 public:
  struct Written {
    std::string json;
    size_t utf16Units;
  };
  // The record serializer's text of the session (keys in record order, texts escaped the same
  // way) with its size in UTF-16; none when a text is not valid UTF-8, which the serializer
  // writes with replacement characters.
  static std::optional<Written> write(const VumAppTypes::GameSessionData& session);

  // Hands over each session text of a cache text that is exactly what this cache writes
  // (`{"game_sessions":[` texts as write() makes them, joined by "," `]}`) and returns true; false
  // as soon as the text is anything else, which the record reader then reads (sessions handed over
  // before that are to be dropped).
  static bool readWritten(std::string_view text, const std::function<void(std::string_view)>& onSession);

  // The same for a text given a piece at a time: only a piece and a session it cuts are held.
  class WrittenReader {
   public:
    explicit WrittenReader(std::function<void(std::string_view)> onSession);
    // False as soon as the text so far is not what this cache writes.
    bool add(std::string_view piece);
    // After the last piece: whether the whole text was what this cache writes.
    bool finish();

   private:
    enum class Expect { Start, FirstSession, NextSession, Nothing };
    bool advance(bool last);
    bool fail();

    std::function<void(std::string_view)> onSession_;
    std::string pending_;
    size_t retryAt_ = 0;
    Expect expect_ = Expect::Start;
    bool failed_ = false;
  };

  // Code units of the UTF-8 text in UTF-16: every lead byte starts one, and a four-byte sequence
  // (outside the basic plane) makes a surrogate pair. Exact for valid UTF-8.
  static size_t utf16Units(std::string_view utf8);
};

}  // namespace Qerto::Framework::Managers
