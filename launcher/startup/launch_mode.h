#pragma once
// The launch mode the page is told ("query"): "none", else the first bytes of
// <root>/etc/install.def that pass the filter (letters, digits, blanks and "!,-._"), and the
// environment's ORVYN_LAUNCH_MODE as it is over both. Either is cut to 127 bytes.
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::launcher {

inline constexpr size_t LAUNCH_MODE_CHARS = 127;
inline constexpr const char* LAUNCH_MODE_VARIABLE = "ORVYN_LAUNCH_MODE";

// Drops every byte outside the filter, then keeps at most maxChars.
std::string FilterLaunchText(std::string_view text, size_t maxChars = LAUNCH_MODE_CHARS);

// environment: the variable's value when it is set.
std::string ReadLaunchMode(const std::string& rootFolder,
                           const std::optional<std::string>& environment);

}  // namespace orvyn::launcher
