/*
 * Turns the parser's event stream into sessions with a small state machine. depth_ counts the open
 * containers, and stack_ holds the path of open containers inside the current session, so it is
 * empty between sessions. Values inside a session are attached to element_, while values under
 * unrelated members only move depth_. An event method that returns false stops the parse with the
 * reason in error_, and read turns that into a ReadError.
 */
#include "platform/SessionsReader.h"

#include <exception>
#include <utility>

namespace Qerto::Framework::Managers {

SessionsReader::SessionsReader(OnSession onSession) : onSession_(std::move(onSession)) {}

// Sessions are handed over during the parse, so those that precede a fault have already reached
// the callback when this throws.
bool SessionsReader::read(std::string_view text, const OnSession& onSession) {
  if (text.empty()) return false;
  SessionsReader reader(onSession);
  bool ok = false;
  try {
    ok = Value::sax_parse(text.begin(), text.end(), &reader);
  } catch (const engine::json::ReadError&) {
    // Rethrown as it is, so the handler below cannot wrap it again. That handler also turns a
    // std::exception thrown by the callback into a ReadError.
    throw;
  } catch (const std::exception& e) {
    throw engine::json::ReadError(std::string("JSON parse error: ") + e.what());
  }
  if (!ok) throw engine::json::ReadError(reader.error_.empty() ? "unreadable sessions cache" : reader.error_);
  return true;
}

bool SessionsReader::null() { return scalar(Value(nullptr), true); }
bool SessionsReader::boolean(bool v) { return scalar(Value(v)); }
bool SessionsReader::number_integer(Value::number_integer_t v) { return scalar(Value(v)); }
bool SessionsReader::number_unsigned(Value::number_unsigned_t v) { return scalar(Value(v)); }
bool SessionsReader::number_float(Value::number_float_t v, const Value::string_t&) { return scalar(Value(v)); }
bool SessionsReader::string(Value::string_t& v) { return scalar(Value(std::move(v))); }
bool SessionsReader::binary(Value::binary_t&) { return fail("unexpected binary value"); }

bool SessionsReader::start_object(std::size_t) {
  if (depth_ == 0) {
    ++depth_;
    return true;
  }
  if (inElement()) return open(Value::object());
  // For {"game_sessions":[{"a":1}]} the root object makes depth_ 1 and the array makes it 2; the
  // session's brace arrives here and makes it 3.
  if (atElementLevel()) {
    element_ = Value::object();
    stack_.push_back(&element_);
    ++depth_;
    return true;
  }
  if (atSessionsMember()) return fail("game_sessions is not an array");
  ++depth_;  // a member the record does not have
  return true;
}

bool SessionsReader::start_array(std::size_t) {
  if (depth_ == 0) return fail("JSON text is not an object");
  if (inElement()) return open(Value::array());
  if (atElementLevel()) return fail("a session is not an object");
  if (atSessionsMember()) {
    inSessions_ = true;
    started_ = true;
  }
  ++depth_;
  return true;
}

bool SessionsReader::key(Value::string_t& k) {
  if (inElement()) {
    key_ = std::move(k);
    return true;
  }
  if (depth_ == 1) {
    member_ = std::move(k);
    if (member_ == "game_sessions" && started_) return fail("game_sessions appears twice");
  }
  return true;
}

bool SessionsReader::end_object() {
  --depth_;
  if (!stack_.empty()) {
    stack_.pop_back();
    // element_ is the first entry on the stack, so the stack empties exactly when the session's
    // own brace closes.
    if (stack_.empty()) return deliver();
  }
  return true;
}

bool SessionsReader::end_array() {
  --depth_;
  if (!stack_.empty()) {
    stack_.pop_back();
    return true;
  }
  // Nested arrays of a session return above, so this sees only the end of game_sessions itself or
  // of an ignored array.
  if (inSessions_ && depth_ == 1) inSessions_ = false;
  return true;
}

bool SessionsReader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
  error_ = std::string("JSON parse error: ") + e.what();
  return false;
}

bool SessionsReader::scalar(Value v, bool isNull) {
  if (depth_ == 0) return fail("JSON text is not an object");
  if (inElement()) {
    place(std::move(v));
    return true;
  }
  if (atElementLevel()) return fail("a session is not an object");
  if (atSessionsMember() && !isNull) return fail("game_sessions is not an array");
  return true;
}

bool SessionsReader::open(Value container) {
  // The stored pointers stay valid because only the innermost open container grows; a parent gets
  // its next child after this one is popped.
  stack_.push_back(&place(std::move(container)));
  ++depth_;
  return true;
}

SessionsReader::Value& SessionsReader::place(Value v) {
  Value& parent = *stack_.back();
  // One key_ serves every nesting level because a value directly follows its key. A repeated key
  // overwrites the earlier value.
  if (parent.is_object()) return parent[key_] = std::move(v);
  parent.push_back(std::move(v));
  return parent.back();
}

bool SessionsReader::deliver() {
  auto session = engine::json::fromValue<VumAppTypes::GameSessionData>(element_);
  // The tree is dropped before the callback runs; stack_ is already empty, so no pointer into it
  // remains.
  element_ = Value();
  onSession_(session);
  return true;
}

bool SessionsReader::fail(std::string why) {
  error_ = std::move(why);
  return false;
}

}  // namespace Qerto::Framework::Managers
