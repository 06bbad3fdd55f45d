#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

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

namespace engine::json {

using Value = nlohmann::ordered_json;

class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
std::string write(const T& record) {
  Value v = record;
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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

// None for an empty text; a ReadError for any text that is not a JSON object of the record.
template <class T>
std::optional<T> read(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Value v;
  try {
    v = Value::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw ReadError(std::string("JSON parse error: ") + e.what());
  }
  return fromValue<T>(v);
}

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

#define VUM_RECORD(Type, ...)                                                                              \
  friend void to_json(::engine::json::Value& vum_json_value, const Type& vum_json_record) {                \
    vum_json_value = ::engine::json::Value::object();                                                      \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VUM_JSON_WRITE_FIELD, __VA_ARGS__))                           \
  }                                                                                                        \
  friend void from_json(const ::engine::json::Value& vum_json_value, Type& vum_json_record) {              \
    if (!vum_json_value.is_object()) throw ::engine::json::ReadError(std::string(#Type) + " is not an object"); \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VUM_JSON_READ_FIELD, __VA_ARGS__))                            \
  }
