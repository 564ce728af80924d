/*
 * Holds the numbers by which the worker names a failure. In the updater's start a 304xx code
 * records the exact step, and an 110xx number is pushed above it and given to RequestErrorBox for
 * the player. Several causes may therefore share one player-facing number while their exact codes
 * differ. The constants are inline, so the files that include them share one definition.
 */
#pragma once
// The launcher's own error codes and the player-facing message and caption numbers its worker
// uses.
#include <cstdint>

namespace orvyn::launcher {

inline constexpr int ERR_LAUNCHER_VERSION_CHECK_FAILED = 30410;
inline constexpr int ERR_LAUNCHER_VERSION_CHECK_RESULT = 30411;
inline constexpr int ERR_LAUNCHER_DOWNLOAD_START = 30412;
inline constexpr int ERR_LAUNCHER_DOWNLOAD_FAILED = 30413;
inline constexpr int ERR_LAUNCHER_UPDATER_PATH = 30414;
// Used both when the copy fails after its retries and when the finished copy differs from the
// installed updater; the stack's message then holds both paths, separated by a comma.
inline constexpr int ERR_LAUNCHER_UPDATER_COPY = 30415;
inline constexpr int ERR_LAUNCHER_UPDATER_START = 30416;
inline constexpr int ERR_LAUNCHER_SYSTEM_VERSION = 30417;
inline constexpr int ERR_LAUNCHER_PATCH_LIST_WRITE = 30418;
inline constexpr int ERR_LAUNCHER_USER_FOLDER = 30419;
// The numbering skips 30420 before this one, so the codes cannot be treated as an unbroken range.
inline constexpr int ERR_LAUNCHER_GAME_FOLDER = 30421;
inline constexpr int ERR_LAUNCHER_DOWNLOAD_FOLDER = 30422;
inline constexpr int ERR_LAUNCHER_FREE_SPACE = 30423;
inline constexpr int ERR_LAUNCHER_VERSION_SERVER = 30424;
inline constexpr int ERR_LAUNCHER_NO_UPDATER = 30425;
inline constexpr int ERR_LAUNCHER_GAME_START = 30426;
inline constexpr int ERR_LAUNCHER_GAME_VERSION_PATH = 30427;
inline constexpr int ERR_LAUNCHER_GAME_VERSION_READ = 30428;
// The updater was started, but its window did not appear before its process ended, the time ran
// out or the launcher closed.
inline constexpr int ERR_LAUNCHER_UPDATER_WINDOW = 30429;
inline constexpr int ERR_LAUNCHER_VERSION_FILE_PATH = 30430;
inline constexpr int ERR_LAUNCHER_PATCH_EXPANSION = 30431;
inline constexpr int ERR_LAUNCHER_GAME_VERSIONS = 30432;
inline constexpr int ERR_LAUNCHER_EXPANSION_VERSION = 30433;
// Replaces the exact cause for the caller; the step that failed is found on the error stack.
inline constexpr int ERR_LAUNCHER_VERSION_WRITE_UPDATER = 30435;
inline constexpr int ERR_LAUNCHER_VERSION_WRITE_TIMEOUT = 30436;
inline constexpr int ERR_LAUNCHER_UPDATER_SILENT = 30437;
// The game's program path is longer than the updater takes for the program it starts after an
// install.
inline constexpr int ERR_LAUNCHER_GAME_PATH_TOO_LONG = 30438;

inline constexpr int SERVER_CODE_UNAUTHORIZED = 401;
inline constexpr int SERVER_CODE_BOOT_OUTDATED = 410;

inline constexpr int32_t MSG_CHECKING = 105;
inline constexpr int32_t MSG_DOWNLOADING_GAME = 115;
inline constexpr int32_t MSG_UPDATING_GAME = 118;
inline constexpr int32_t MSG_TIME_UNKNOWN = 121;
inline constexpr int32_t MSG_TIME_MINUTES = 122;
inline constexpr int32_t MSG_SIZE = 125;
inline constexpr int32_t MSG_SPEED = 127;
inline constexpr int32_t MSG_RECOMMENCING = 129;
inline constexpr int32_t MSG_DOWNLOADING_EXPANSION = 130;
inline constexpr int32_t MSG_UPDATING_EXPANSION = 131;
inline constexpr int32_t MSG_FILE_CHECK_ERROR = 132;
inline constexpr int32_t CAPTION_LAUNCHER_ERROR = 407;
inline constexpr int32_t CAPTION_LAUNCHER = 413;

// Given to the box when the updater's target path cannot be built.
inline constexpr int32_t ERROR_VERSION_UPDATE = 11000;
inline constexpr int32_t ERROR_VERSION_CHECK = 11002;
inline constexpr int32_t ERROR_DOWNLOAD = 11004;
inline constexpr int32_t ERROR_VERSION_SERVER = 11007;
inline constexpr int32_t ERROR_VERSION_FILE_ACCESS = 11018;
inline constexpr int32_t ERROR_UPDATE_FILE_ACCESS = 11020;
inline constexpr int32_t ERROR_DOWNLOAD_SPACE = 11031;
inline constexpr int32_t ERROR_INSTALL_SPACE = 11033;
// Serves twice: as a code on the stack for each failure to start the updater with boxes, and as
// the box's own number when the start call itself fails.
inline constexpr int32_t ERROR_UPDATER_START = 11035;
inline constexpr int32_t ERROR_TRIAL_MISSING = 11110;

}  // namespace orvyn::launcher
