#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Qerto::Framework::UI {

// A whole decimal number within the signed 32-bit range, as a person or the server may write it:
// blanks before and after and one sign are allowed, nothing else. None for any other text.
std::optional<int> ParseWholeNumber(std::string_view text);

// Whether a list entry's status offers it: the whole number 1.
inline bool IsOffered(const std::optional<std::string>& status) { return status && ParseWholeNumber(*status) == 1; }

}  // namespace Qerto::Framework::UI
