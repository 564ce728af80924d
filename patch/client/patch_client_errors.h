/*
 * Numbers the failures of the patch client and the small results its operations return. A result
 * says how an operation ended, while the codes on the error stack say why, so a caller reads the
 * result first and the stack after a failure. The two sets do not overlap.
 */
#pragma once
// Error codes of the version checks, token requests and downloads.

namespace orvyn::patch {

inline constexpr int ERR_PATCH_BAD_REQUEST = 20401;
inline constexpr int ERR_PATCH_FILE_OPEN = 20402;
inline constexpr int ERR_PATCH_FOLDER_CREATE = 20403;

inline constexpr int ERR_BOOT_CHECK_BUSY = 20441;
inline constexpr int ERR_BOOT_CHECK_CREATE = 20442;
inline constexpr int ERR_BOOT_CHECK_OPEN = 20443;
inline constexpr int ERR_BOOT_CHECK_SEND = 20444;
inline constexpr int ERR_BOOT_CHECK_CLIENT_STATUS = 20446;
inline constexpr int ERR_BOOT_CHECK_PARSE = 20447;
inline constexpr int ERR_BOOT_CHECK_TIMEOUT = 20448;

inline constexpr int ERR_GAME_CHECK_BUSY = 20451;
inline constexpr int ERR_GAME_CHECK_CREATE = 20452;
inline constexpr int ERR_GAME_CHECK_OPEN = 20453;
inline constexpr int ERR_GAME_CHECK_SEND = 20454;
inline constexpr int ERR_GAME_CHECK_SERVER_EXCEPTION_PENDING = 20455;
inline constexpr int ERR_GAME_CHECK_CLIENT_STATUS = 20457;
inline constexpr int ERR_GAME_CHECK_PARSE = 20458;
inline constexpr int ERR_GAME_CHECK_TIMEOUT = 20459;
inline constexpr int ERR_GAME_CHECK_SERVER_EXCEPTION = 20462;

inline constexpr int ERR_TOKEN_BUSY = 20471;
inline constexpr int ERR_TOKEN_CREATE = 20472;
inline constexpr int ERR_TOKEN_OPEN = 20473;
inline constexpr int ERR_TOKEN_SEND = 20474;

inline constexpr int ERR_DOWNLOAD_BUSY = 20491;
inline constexpr int ERR_DOWNLOAD_CREATE = 20492;
inline constexpr int ERR_DOWNLOAD_OPEN = 20493;
inline constexpr int ERR_DOWNLOAD_SEND = 20494;
inline constexpr int ERR_DOWNLOAD_BLOCK_HASH = 20495;
inline constexpr int ERR_DOWNLOAD_SIZE = 20496;
inline constexpr int ERR_DOWNLOAD_SILENT_FAILURE = 20501;
inline constexpr int ERR_DOWNLOAD_THREAD = 20512;
// A list of 256 hashes is still accepted; 257 gives this code.
inline constexpr int ERR_DOWNLOAD_TOO_MANY_HASHES = 20520;
// Also used for a block size of 0, not just for a malformed digest.
inline constexpr int ERR_DOWNLOAD_BAD_HASH = 20521;
inline constexpr int ERR_DOWNLOAD_REREAD = 20524;
inline constexpr int ERR_DOWNLOAD_SHORT_WRITE = 20525;
// Belongs to the boot check despite its place after the download codes, so a number's range alone
// does not tell the operation.
inline constexpr int ERR_BOOT_CHECK_NO_BOUNDARY = 20526;

// The size and length failures each have a second code for the case after an earlier failure:
// 20496 pairs with 25008, and 25013 with 25012.
inline constexpr int ERR_DOWNLOAD_SIZE_AFTER_FAILURE = 25008;
inline constexpr int ERR_DOWNLOAD_RESTARTED = 25009;
inline constexpr int ERR_DOWNLOAD_LENGTH_AFTER_FAILURE = 25012;
inline constexpr int ERR_DOWNLOAD_LENGTH = 25013;

inline constexpr int ERR_HASH_ORVYNBOOT = 30601;
inline constexpr int ERR_HASH_ORVYNLAUNCHER = 30602;
inline constexpr int ERR_HASH_ORVYNUPDATER = 30603;
// For both checks, START means the job never began and FAILED that it ran but gave no result.
inline constexpr int ERR_BOOT_CHECK_START = 30604;
inline constexpr int ERR_BOOT_CHECK_FAILED = 30605;
inline constexpr int ERR_GAME_CHECK_START = 30606;
inline constexpr int ERR_GAME_CHECK_FAILED = 30607;
// Pushed when the repository word is neither "boot" nor "game"; the comparison is exact.
inline constexpr int ERR_REPOSITORY_WORD = 30608;
inline constexpr int ERR_HASH_FILE_OPEN = 30609;
inline constexpr int ERR_HASH_FILE_SIZE = 30610;
inline constexpr int ERR_HASH_FILE_READ = 30611;
// The 64 variants do not follow their counterparts 30601 to 30603 directly, so no fixed step from
// a neighbouring code may be assumed.
inline constexpr int ERR_HASH_ORVYNBOOT64 = 30612;
inline constexpr int ERR_HASH_ORVYNLAUNCHER64 = 30613;
inline constexpr int ERR_HASH_ORVYNUPDATER64 = 30614;

// Results of the patch client's operations.
inline constexpr int PATCH_RESULT_DONE = 1;
inline constexpr int PATCH_RESULT_FAILED = 2;
// The only poll result that asks for another poll.
inline constexpr int PATCH_RESULT_RUNNING = 3;
// Not returned by the version checks or download polls.
inline constexpr int PATCH_RESULT_INSTALLED = 4;
inline constexpr int PATCH_RESULT_FINISHED = 5;  // download finished; version check not started
inline constexpr int PATCH_RESULT_CANCELLED = 6;

}  // namespace orvyn::patch
