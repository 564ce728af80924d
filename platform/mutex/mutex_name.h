#pragma once
// The name a named mutex has in the system's object namespace. Real programs use the name as it
// is. When ORVYN_LOCK_DIR is set (tests, which point it at a folder of their own), a mark made from
// that folder goes after the name's namespace ("Global\", "Local\"), so the mutexes of tests that
// run at once never meet, as their lock files in different folders never do on Linux.
#include <string>
#include <string_view>

namespace orvyn::platform {

// With the environment's ORVYN_LOCK_DIR (read on every call).
std::string MutexSystemName(std::string_view name);
// With the given folder; empty leaves the name as it is.
std::string MutexSystemName(std::string_view name, std::string_view lockFolder);

}  // namespace orvyn::platform
