#pragma once
// Appending lines that several processes write to one file (logs, timelines).
#include <string>
#include <string_view>

namespace orvyn::platform {

// Adds the text at the file's end (made when missing) in one piece, so that a line of one
// process never lands inside another's. False when the file cannot be opened or the text
// was not all written.
bool AppendWhole(const std::string& path, std::string_view text);

}  // namespace orvyn::platform
