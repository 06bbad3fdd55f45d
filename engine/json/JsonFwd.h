#pragma once

#include <concepts>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The light half of engine/json, for headers: it declares records whose field list is defined
// once in a .cpp file, and reads and writes any record, without the JSON library itself.
//
//   // Records.h                                // Records.cpp
//   #include "engine/json/JsonFwd.h"            #include "Records.h"
//   struct PlayerData {                          #include "engine/json/Json.h"
//     std::string id = "0";                      VUM_RECORD_DEF(PlayerData, id, name)
//     std::optional<std::string> name;
//     VUM_RECORD_DECL(PlayerData)
//   };
//
// A declared record behaves like one with its field list in the header (VUM_RECORD in
// engine/json/Json.h): the same JSON, the same read errors. Code that works on JSON values
// (engine::json::Value, toValue, fromValue) includes engine/json/Json.h.

namespace engine::json {

using Value = nlohmann::ordered_json;

class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

// Both defined in engine/json/Json.h.
template <class T>
std::string writeValue(const T& record);
template <class T>
std::optional<T> readText(std::string_view text);

// A record declared with VUM_RECORD_DECL: its text functions are defined with its field list.
template <class T>
concept DeclaredRecord = requires(const T& record, std::string_view text) {
  { vumJsonWrite(record) } -> std::same_as<std::string>;
  { vumJsonRead(text, static_cast<const T*>(nullptr)) } -> std::same_as<std::optional<T>>;
};

}  // namespace detail

// Compact JSON with the keys in declaration order.
template <class T>
std::string write(const T& record) {
  if constexpr (detail::DeclaredRecord<T>)
    return vumJsonWrite(record);
  else
    return detail::writeValue(record);
}

// None for an empty text; a ReadError for any text that is not a JSON object of the record.
template <class T>
std::optional<T> read(std::string_view text) {
  if constexpr (detail::DeclaredRecord<T>)
    return vumJsonRead(text, static_cast<const T*>(nullptr));
  else
    return detail::readText<T>(text);
}

}  // namespace engine::json

// Inside the record: declares its JSON functions, which VUM_RECORD_DEF (engine/json/Json.h)
// defines in one .cpp file, in the namespace of the record.
// NOLINTBEGIN(bugprone-macro-parentheses): Type is a type name, which parentheses would break.
#define VUM_RECORD_DECL(Type)                                                                \
  friend void to_json(::engine::json::Value& vum_json_value, const Type& vum_json_record);   \
  friend void from_json(const ::engine::json::Value& vum_json_value, Type& vum_json_record); \
  friend std::string vumJsonWrite(const Type& vum_json_record);                              \
  friend std::optional<Type> vumJsonRead(std::string_view vum_json_text, const Type*);
// NOLINTEND(bugprone-macro-parentheses)
