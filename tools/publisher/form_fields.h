#pragma once
// The fields of an application/x-www-form-urlencoded body, as the publisher's pages post them.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::tools {

inline constexpr std::size_t MAX_FORM_FIELDS = 16;
inline constexpr std::size_t MAX_FORM_FIELD_BYTES = 1024;

// Names and values percent-decoded ('+' is a blank); a later field of the same name wins. None
// for a malformed escape, more than MAX_FORM_FIELDS fields or a part longer than
// MAX_FORM_FIELD_BYTES.
std::optional<std::map<std::string, std::string>> ParseFormFields(std::string_view body);

}  // namespace orvyn::tools
