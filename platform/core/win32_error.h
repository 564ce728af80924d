#pragma once
// Windows error numbers kept where callers test them, and the one errno -> number table.

namespace orvyn::platform {

inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_INVALID_FUNCTION = 1;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_PATH_NOT_FOUND = 3;
inline constexpr int ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr int ERROR_NOT_SAME_DEVICE = 17;
inline constexpr int ERROR_WRITE_PROTECT = 19;
inline constexpr int ERROR_GEN_FAILURE = 31;
inline constexpr int ERROR_SHARING_VIOLATION = 32;
inline constexpr int ERROR_LOCK_VIOLATION = 33;
inline constexpr int ERROR_HANDLE_EOF = 38;
inline constexpr int ERROR_NOT_SUPPORTED = 50;
inline constexpr int ERROR_FILE_EXISTS = 80;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_BROKEN_PIPE = 109;
inline constexpr int ERROR_DISK_FULL = 112;
inline constexpr int ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr int ERROR_INVALID_NAME = 123;
inline constexpr int ERROR_DIR_NOT_EMPTY = 145;
inline constexpr int ERROR_BAD_EXE_FORMAT = 193;
inline constexpr int ERROR_ALREADY_EXISTS = 183;
inline constexpr int ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr int ERROR_FILE_TOO_LARGE = 223;
inline constexpr int ERROR_DIRECTORY = 267;
inline constexpr int ERROR_NOT_OWNER = 288;
inline constexpr int ERROR_IO_DEVICE = 1117;
inline constexpr int ERROR_DISK_QUOTA_EXCEEDED = 1295;
inline constexpr int ERROR_NO_ASSOCIATION = 1155;
inline constexpr int ERROR_TIMEOUT = 1460;
inline constexpr int ERROR_CANT_RESOLVE_FILENAME = 1921;

// The Windows error number for an errno value; ERROR_GEN_FAILURE for values without one and
// ERROR_SUCCESS for 0.
int Win32ErrorFromErrno(int errnoValue) noexcept;

}  // namespace orvyn::platform
