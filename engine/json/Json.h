#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/json/JsonFwd.h"

// Records serialize through one field list each, declared inside the record:
//
//   struct PlayerData {
//     std::string id = "0";
//     std::optional<std::string> name;
//     VUM_RECORD(PlayerData, id, name)
//   };
//
// Writing gives compact JSON with the keys in declaration order. Reading ignores unknown keys,
// leaves absent (or null) keys at the record's defaults, and raises engine::json::ReadError for
// anything that is not an object of the record (wrong types included).
//
// A record used by many files declares its JSON functions in the header with VUM_RECORD_DECL
// (engine/json/JsonFwd.h) and gives its field list once, in a .cpp file, with VUM_RECORD_DEF: only
// that file compiles the JSON library and the record's conversions.

namespace engine::json {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
void readField(const Value& object, const char* key, T& field) {
  auto it = object.find(key);
  if (it == object.end()) return;
  if (it->is_null()) {
    if constexpr (IsOptional<T>::value) field.reset();
    return;
  }
  it->get_to(field);
}

template <class T>
Value toValue(const T& record) {
  return Value(record);
}

template <class T>
T fromValue(const Value& v) {
  if (!v.is_object()) throw ReadError("JSON value is not an object");
  try {
    T record{};
    v.get_to(record);
    return record;
  } catch (const nlohmann::json::exception& e) {
    throw ReadError(std::string("JSON does not fit the record: ") + e.what());
  }
}

namespace detail {

template <class T>
std::string writeValue(const T& record) {
  Value v = record;
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class T>
std::optional<T> readText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Value v;
  try {
    v = Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw ReadError(std::string("JSON parse error: ") + e.what());
  }
  return fromValue<T>(v);
}

}  // namespace detail

}  // namespace engine::json

namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
  template <class Json>
  static void to_json(Json& j, const std::optional<T>& o) {
    if (o)
      j = *o;
    else
      j = nullptr;
  }
  template <class Json>
  static void from_json(const Json& j, std::optional<T>& o) {
    if (j.is_null())
      o.reset();
    else
      o = j.template get<T>();
  }
};
}  // namespace nlohmann

#define VUM_JSON_WRITE_FIELD(field) vum_json_value[#field] = vum_json_record.field;
#define VUM_JSON_READ_FIELD(field) ::engine::json::readField(vum_json_value, #field, vum_json_record.field);

#define VUM_RECORD(Type, ...)                                                                                   \
  [[maybe_unused]] friend void to_json(::engine::json::Value& vum_json_value, const Type& vum_json_record) {    \
    vum_json_value = ::engine::json::Value::object();                                                           \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VUM_JSON_WRITE_FIELD, __VA_ARGS__))                                \
  }                                                                                                             \
  [[maybe_unused]] friend void from_json(const ::engine::json::Value& vum_json_value, Type& vum_json_record) {  \
    if (!vum_json_value.is_object()) throw ::engine::json::ReadError(std::string(#Type) + " is not an object"); \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VUM_JSON_READ_FIELD, __VA_ARGS__))                                 \
  }

// The definitions of a record declared with VUM_RECORD_DECL, in the namespace of the record, in one
// .cpp file. Give the record's name as the record itself names it (a type alias for a nested
// record), since read errors name it.
#define VUM_RECORD_DEF(Type, ...)                                                                               \
  void to_json(::engine::json::Value& vum_json_value, const Type& vum_json_record) {                            \
    vum_json_value = ::engine::json::Value::object();                                                           \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VUM_JSON_WRITE_FIELD, __VA_ARGS__))                                \
  }                                                                                                             \
  void from_json(const ::engine::json::Value& vum_json_value, Type& vum_json_record) {                          \
    if (!vum_json_value.is_object()) throw ::engine::json::ReadError(std::string(#Type) + " is not an object"); \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VUM_JSON_READ_FIELD, __VA_ARGS__))                                 \
  }                                                                                                             \
  VUM_RECORD_DEF_TEXT(Type)

// The text functions alone, for a declared record whose to_json and from_json are written by hand.
#define VUM_RECORD_DEF_TEXT(Type)                                                \
  std::string vumJsonWrite(const Type& vum_json_record) {                        \
    return ::engine::json::detail::writeValue(vum_json_record);                  \
  }                                                                              \
  std::optional<Type> vumJsonRead(std::string_view vum_json_text, const Type*) { \
    return ::engine::json::detail::readText<Type>(vum_json_text);                \
  }
