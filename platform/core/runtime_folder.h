#pragma once
// The per-user folder for the suite's sockets and other run-time files: ORVYN_RUNTIME_DIR when
// set (tests), else $XDG_RUNTIME_DIR/halcyon, else /tmp/halcyon-<uid> (on Windows,
// %LOCALAPPDATA%\halcyon). The folder is made with mode 0700 when missing and refused when it is
// a link, not a folder or not the user's own, so another user can never plant or read what the
// suite keeps there. Paths are UTF-8.
#include <optional>
#include <string>

namespace orvyn::platform {

inline constexpr const char* RUNTIME_DIR_VARIABLE = "ORVYN_RUNTIME_DIR";

// The folder, made when missing; nothing when it cannot be made or is not safe to use. The
// environment is read on every call.
std::optional<std::string> GetRuntimeFolder();

// Makes the folder with the mode when it is missing (its parent must exist) and checks that it is
// a real folder owned by this user. The mode is set exactly (not filtered by the umask) only when
// the folder is made here.
bool EnsurePrivateFolder(const std::string& path, unsigned mode);

}  // namespace orvyn::platform
