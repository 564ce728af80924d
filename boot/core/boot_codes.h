#pragma once
// The numbers the boot program shows and pushes: BootupMessage rows, BootupError rows with the
// codes that select them, and its own detail code.
#include <cstdint>

namespace orvyn::boot {

// BootupMessage rows.
inline constexpr int32_t MSG_CHECKING_VERSION = 101;
inline constexpr int32_t MSG_UPDATING_VERSION = 102;
inline constexpr int32_t MSG_CANCEL_QUESTION = 104;
inline constexpr int32_t MSG_DOWNLOADING_FILE = 109;
inline constexpr int32_t MSG_READYING_DOWNLOAD = 110;
inline constexpr int32_t MSG_CANCELLING_DOWNLOAD = 111;
inline constexpr int32_t MSG_TIME_UNKNOWN = 121;
inline constexpr int32_t MSG_TIME_MINUTES = 122;
inline constexpr int32_t MSG_SIZES_AND_SPEED = 123;
inline constexpr int32_t MSG_WINDOW_TITLE = 401;
inline constexpr int32_t MSG_ALREADY_RUNNING = 403;
inline constexpr int32_t MSG_ERROR_CAPTION = 405;
inline constexpr int32_t MSG_BOOT_CAPTION = 411;

// BootupError rows, each also the code pushed before its box.
inline constexpr int32_t ERROR_VERSION_CHECK = 11001;
inline constexpr int32_t ERROR_DOWNLOAD = 11003;
inline constexpr int32_t ERROR_VERSION_CHECK_FILE_ACCESS = 11018;
inline constexpr int32_t ERROR_DOWNLOAD_FILE_ACCESS = 11019;
inline constexpr int32_t ERROR_REINSTALL = 11028;
inline constexpr int32_t ERROR_DOWNLOAD_SPACE = 11031;
inline constexpr int32_t ERROR_INSTALL_SPACE = 11033;
inline constexpr int32_t ERROR_UPDATER_START = 11035;
inline constexpr int32_t ERROR_INSTALL_SPACE_MAC = 11036;
inline constexpr int32_t ERROR_DOWNLOAD_SPACE_MAC = 11038;
// A program of the suite is missing or damaged: reinstall, then ask support.
inline constexpr int32_t ERROR_BAD_PROGRAM_FILES = 11041;

// The system's version could not be read before the updater start.
inline constexpr int32_t ERR_BOOT_SYSTEM_VERSION = 30001;
// The updater's copy does not hold the installed updater's bytes.
inline constexpr int32_t ERR_BOOT_UPDATER_COPY_DIFFERS = 30002;
// The program's own path is longer than the updater takes for the program it starts after an
// install.
inline constexpr int32_t ERR_BOOT_PROGRAM_PATH_TOO_LONG = 30003;

// The unit argument of the space texts: 3 chooses "MB".
inline constexpr int32_t SPACE_UNIT_MEGABYTES = 3;

}  // namespace orvyn::boot
