#pragma once
// The files of scripted dialogs, named by UTF-8 paths. Internal to the dialogs module.
#include <string>

namespace orvyn::platform::detail {

// The whole file; empty when it cannot be read.
std::string ReadLogFile(const std::string& path);
// Adds the line at the file's end (made when missing) whole, so that several processes
// can share one log without a line of one landing inside another's.
void AppendLogLine(const std::string& path, const std::string& line);

}  // namespace orvyn::platform::detail
