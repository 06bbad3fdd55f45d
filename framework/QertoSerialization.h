#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/JsonFwd.h"

// The one entry point for turning records (types with a VUM_RECORD field list, or declared with
// VUM_RECORD_DECL) into JSON text and back. Writing is compact with the keys in declaration order;
// reading ignores unknown keys and keeps defaults for missing ones.
class QertoSerialization {
 public:
  template <class T>
  static std::string ToJson(const T& value) {
    return engine::json::write(value);
  }
  // No record gives the empty text, which reads back as no record.
  template <class T>
  static std::string ToJson(const std::optional<T>& value) {
    return value ? ToJson(*value) : std::string();
  }
  template <class T>
  static std::string ToJson(const std::shared_ptr<T>& value) {
    return value ? ToJson(*value) : std::string();
  }

  // None for an empty or absent text; throws engine::json::ReadError for any other text that is
  // not a JSON object of the record.
  template <class T>
  static std::optional<T> FromJson(std::string_view serializedState) {
    return engine::json::read<T>(serializedState);
  }
  template <class T>
  static std::optional<T> FromJson(const std::string& serializedState) {
    return FromJson<T>(std::string_view(serializedState));
  }
  template <class T>
  static std::optional<T> FromJson(const std::optional<std::string>& serializedState) {
    return serializedState ? FromJson<T>(std::string_view(*serializedState)) : std::nullopt;
  }
  template <class T>
  static std::optional<T> FromJson(const char* serializedState) {
    return serializedState ? FromJson<T>(std::string_view(serializedState)) : std::nullopt;
  }
  // The same, as a shared record for records with identity (the current player, the session).
  template <class T>
  static std::shared_ptr<T> FromJsonShared(std::string_view serializedState) {
    auto record = FromJson<T>(serializedState);
    return record ? std::make_shared<T>(std::move(*record)) : nullptr;
  }
};
