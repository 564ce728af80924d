#pragma once
// Which files of a folder this process still holds open, for the tests that an install leaves no
// handle behind.
#include <string>
#include <vector>

namespace orvyn::updater::testing {

// Sorted: the names, relative to the folder, of its files that this process still opens.
std::vector<std::string> OpenFilesIn(const std::string& folder);

}  // namespace orvyn::updater::testing
