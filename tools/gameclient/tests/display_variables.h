#pragma once
// The environment values that lead a program to its display: removed, they start the client
// without one on Linux. Windows' own windows need none (under Wine the prefix's programs share
// one display, which a client must not lose), so there the list is empty.
#include <vector>

namespace orvyn::tools {

std::vector<const char*> DisplayVariables();

}  // namespace orvyn::tools
