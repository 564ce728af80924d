#pragma once
// The record's file as each system writes it.
#include <string>

namespace orvyn::tools {

// Puts the text in the file's place whole: written beside it, flushed and renamed over it, so a
// reader never sees half of it. The file is this user's alone (mode 0600 on Linux).
bool ReplaceRecordFile(const std::string& path, const std::string& text);
// Adds the text at the end of the file, which must exist.
bool AppendToRecordFile(const std::string& path, const std::string& text);

}  // namespace orvyn::tools
