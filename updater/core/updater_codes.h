#pragma once
// The updater's fixed numbers: show modes, its own error codes and the message-sheet rows it shows.

#include <cstdint>

namespace orvyn::updater {

enum ShowMode : uint32_t {
  SHOW_MODE_BOOT = 1,  // shown; installs the boot patches, then starts the boot program again
  SHOW_MODE_GAME = 2,  // hidden; installs game patches on the caller's command
};

// Error codes of the updater.
inline constexpr int ERR_UPDATER_BOOT_LIST_OPEN = 30201;
inline constexpr int ERR_UPDATER_BOOT_VERSION_SET = 30202;
inline constexpr int ERR_UPDATER_BOOT_VERSION_WRITE = 30204;
inline constexpr int ERR_UPDATER_CONFIG_PATHS = 30206;
inline constexpr int ERR_UPDATER_GAME_VERSION_WRITE = 30207;
inline constexpr int ERR_UPDATER_LIST_VERSION = 30208;
inline constexpr int ERR_UPDATER_LIST_FIELD = 30209;

// Player-facing texts (BootupMessage and BootupError rows).
inline constexpr int MSG_UPDATING_LAUNCHER = 102;   // first status row
inline constexpr int MSG_CANCEL_QUESTION = 108;     // "Cancel HALCYON update?"
inline constexpr int MSG_READYING_UPDATE = 113;     // second status row at creation
inline constexpr int MSG_CANCELLING_UPDATE = 114;   // first status row after a confirmed cancel
inline constexpr int MSG_INSTALLING_VERSION = 115;  // second status row, with the version name
inline constexpr int MSG_ALREADY_RUNNING = 403;
inline constexpr int MSG_LAUNCH_THROUGH_BOOT = 404;
inline constexpr int MSG_TASK_ERROR_CAPTION = 406;   // "ORVYN Updater Error"
inline constexpr int MSG_WINDOW_TITLE = 408;         // "ORVYN Updater Ver. " and the boot version
inline constexpr int MSG_UPDATER_CAPTION = 412;      // "ORVYN Updater"
inline constexpr int ERR_MSG_UPDATE_FAILED = 11005;  // "Unable to update patch files."
inline constexpr int ERR_MSG_UPDATE_FAILED_LIST = 11006;
inline constexpr int ERR_MSG_FILE_ACCESS = 11020;  // "File access failed during version update."

}  // namespace orvyn::updater
