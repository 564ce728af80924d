#pragma once
// The files of scripted dialogs, named by UTF-8 paths. Internal to the dialogs module.
#include <string>

namespace orvyn::platform::detail {

// The whole file; empty when it cannot be read.
std::string ReadLogFile(const std::string& path);

}  // namespace orvyn::platform::detail
