#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vum::server {

// The fields of an "application/x-www-form-urlencoded" body, in the order they came. Only the
// body counts: query parameters of the request line are never mixed in.
class FormFields {
 public:
  static FormFields parse(std::string_view body);

  // The first value of the field, or none when the field was not sent.
  std::optional<std::string> get(std::string_view name) const;
  bool has(std::string_view name) const { return get(name).has_value(); }
  // The first value of a field the caller knows was sent; throws std::out_of_range otherwise.
  const std::string& at(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& all() const { return fields_; }

  static std::string decode(std::string_view text);
  static std::string encode(std::string_view text);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace vum::server
