#pragma once
// Whole-file reads and writes and presence tests for test set-up and checks; the code under test
// never goes through these.

#include <string>
#include <string_view>
#include <vector>

namespace orvyn::testsupport {

// Writes the bytes as the whole file, making the folders above it first.
void WriteText(const std::string& path, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadText(const std::string& path);
// True for any entry, a dangling link included (links are not followed).
bool Exists(const std::string& path);
// The names in a folder, sorted, for "nothing else was left behind" checks.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace orvyn::testsupport
