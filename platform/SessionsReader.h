#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "platform/VumAppTypes.h"

namespace Qerto::Framework::Managers {

// Reads a ReportSessionsData text one session at a time, so that loading a large cache never holds
// the document tree of the whole file: each element of "game_sessions" is built, read as a
// GameSessionData and handed over before the next one starts. The verdict is the record reader's:
// a text that is not such an object is a read error (thrown as engine::json::ReadError).
class SessionsReader {
 public:
  using Value = engine::json::Value;
  using OnSession = std::function<void(VumAppTypes::GameSessionData&)>;

  // False when the text is empty (no record).
  static bool read(std::string_view text, const OnSession& onSession);

  // SAX events of the JSON parser.
  bool null();
  bool boolean(bool v);
  bool number_integer(Value::number_integer_t v);
  bool number_unsigned(Value::number_unsigned_t v);
  bool number_float(Value::number_float_t v, const Value::string_t&);
  bool string(Value::string_t& v);
  bool binary(Value::binary_t&);
  bool start_object(std::size_t);
  bool start_array(std::size_t);
  bool key(Value::string_t& k);
  bool end_object();
  bool end_array();
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e);

 private:
  explicit SessionsReader(OnSession onSession);

  bool inElement() const { return !stack_.empty(); }
  bool atElementLevel() const { return inSessions_ && depth_ == 2 && stack_.empty(); }
  bool atSessionsMember() const { return depth_ == 1 && member_ == "game_sessions"; }

  bool scalar(Value v, bool isNull = false);
  bool open(Value container);
  Value& place(Value v);
  bool deliver();
  bool fail(std::string why);

  OnSession onSession_;
  int depth_ = 0;
  std::string member_;
  bool inSessions_ = false;
  bool started_ = false;
  Value element_;
  std::vector<Value*> stack_;
  std::string key_;
  std::string error_;
};

}  // namespace Qerto::Framework::Managers
