#pragma once
// The path a Linux helper program (ORVYN_HOST_TOOLS) sees for a path of the test: the same on
// Linux; under Wine the Linux path of a Windows one (a temporary folder on C: lies in the Wine
// prefix). Unchanged when there is no such path.

#include <string>

namespace orvyn::testsupport {

std::string HostPath(const std::string& path);

}  // namespace orvyn::testsupport
