#pragma once
// The per-user folder where windows that take messages from other processes are found:
// ORVYN_RUNTIME_DIR when set (tests), else $XDG_RUNTIME_DIR/halcyon, else /tmp/halcyon-<uid>.
#include <optional>
#include <string>

namespace orvyn::platform {

inline constexpr const char* kRuntimeDirectoryVariable = "ORVYN_RUNTIME_DIR";

// The folder, made with mode 0700 when missing; none when it cannot be made, or when it exists
// but is not a folder of this user that only this user may open (a folder someone else placed
// in a shared /tmp is never used).
std::optional<std::string> RuntimeDirectory();
// Its "windows" sub-folder, held to the same rules.
std::optional<std::string> WindowsDirectory();

}  // namespace orvyn::platform
