#pragma once
// The names of a '/'-separated path below a folder, as OpenFolderBeneath walks them on every
// system.

#include <string>
#include <vector>

namespace orvyn::platform::fs {

// Empty components are passed over; a component that isName refuses fails the whole path with
// EINVAL. Answers 0 or EINVAL.
int NamesBeneath(const std::string& relative, bool (*isName)(const std::string&),
                 std::vector<std::string>& names);

}  // namespace orvyn::platform::fs
