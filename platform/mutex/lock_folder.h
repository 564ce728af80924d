#pragma once
// Where named mutexes live: one lock file per name in a folder that every user of the machine
// shares (/run/lock/halcyon, mode 1777), else in the user's runtime folder. ORVYN_LOCK_DIR
// replaces both so tests never meet a real suite's mutexes.
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::platform {

inline constexpr const char* LOCK_DIR_VARIABLE = "ORVYN_LOCK_DIR";
inline constexpr const char* SHARED_LOCK_FOLDER = "/run/lock/halcyon";

// The folder, made when missing; nothing when none can be used. The environment is read on every
// call.
std::optional<std::string> GetMutexLockFolder();

// The lock file's name for a mutex name: letters, digits, '-' and '_' stay, every other byte
// becomes %XX, and ".lock" follows. Nothing for an empty name or one whose file name would be
// too long.
std::optional<std::string> MutexLockFileName(std::string_view mutexName);

}  // namespace orvyn::platform
