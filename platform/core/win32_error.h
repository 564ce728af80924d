#pragma once
// Windows error numbers kept where callers test them, and the one errno -> number table. On
// Windows, GetLastError already gives these numbers.

// <windows.h> defines the same names as macros of the same values. They are set aside while the
// constants are declared and put back after, so a file may include both in either order.
#pragma push_macro("ERROR_SUCCESS")
#undef ERROR_SUCCESS
#pragma push_macro("ERROR_INVALID_FUNCTION")
#undef ERROR_INVALID_FUNCTION
#pragma push_macro("ERROR_FILE_NOT_FOUND")
#undef ERROR_FILE_NOT_FOUND
#pragma push_macro("ERROR_PATH_NOT_FOUND")
#undef ERROR_PATH_NOT_FOUND
#pragma push_macro("ERROR_TOO_MANY_OPEN_FILES")
#undef ERROR_TOO_MANY_OPEN_FILES
#pragma push_macro("ERROR_ACCESS_DENIED")
#undef ERROR_ACCESS_DENIED
#pragma push_macro("ERROR_INVALID_HANDLE")
#undef ERROR_INVALID_HANDLE
#pragma push_macro("ERROR_NOT_ENOUGH_MEMORY")
#undef ERROR_NOT_ENOUGH_MEMORY
#pragma push_macro("ERROR_NOT_SAME_DEVICE")
#undef ERROR_NOT_SAME_DEVICE
#pragma push_macro("ERROR_WRITE_PROTECT")
#undef ERROR_WRITE_PROTECT
#pragma push_macro("ERROR_GEN_FAILURE")
#undef ERROR_GEN_FAILURE
#pragma push_macro("ERROR_SHARING_VIOLATION")
#undef ERROR_SHARING_VIOLATION
#pragma push_macro("ERROR_LOCK_VIOLATION")
#undef ERROR_LOCK_VIOLATION
#pragma push_macro("ERROR_HANDLE_EOF")
#undef ERROR_HANDLE_EOF
#pragma push_macro("ERROR_NOT_SUPPORTED")
#undef ERROR_NOT_SUPPORTED
#pragma push_macro("ERROR_FILE_EXISTS")
#undef ERROR_FILE_EXISTS
#pragma push_macro("ERROR_INVALID_PARAMETER")
#undef ERROR_INVALID_PARAMETER
#pragma push_macro("ERROR_BROKEN_PIPE")
#undef ERROR_BROKEN_PIPE
#pragma push_macro("ERROR_DISK_FULL")
#undef ERROR_DISK_FULL
#pragma push_macro("ERROR_INSUFFICIENT_BUFFER")
#undef ERROR_INSUFFICIENT_BUFFER
#pragma push_macro("ERROR_INVALID_NAME")
#undef ERROR_INVALID_NAME
#pragma push_macro("ERROR_DIR_NOT_EMPTY")
#undef ERROR_DIR_NOT_EMPTY
#pragma push_macro("ERROR_BAD_EXE_FORMAT")
#undef ERROR_BAD_EXE_FORMAT
#pragma push_macro("ERROR_ALREADY_EXISTS")
#undef ERROR_ALREADY_EXISTS
#pragma push_macro("ERROR_FILENAME_EXCED_RANGE")
#undef ERROR_FILENAME_EXCED_RANGE
#pragma push_macro("ERROR_FILE_TOO_LARGE")
#undef ERROR_FILE_TOO_LARGE
#pragma push_macro("ERROR_DIRECTORY")
#undef ERROR_DIRECTORY
#pragma push_macro("ERROR_NOT_OWNER")
#undef ERROR_NOT_OWNER
#pragma push_macro("ERROR_IO_DEVICE")
#undef ERROR_IO_DEVICE
#pragma push_macro("ERROR_DISK_QUOTA_EXCEEDED")
#undef ERROR_DISK_QUOTA_EXCEEDED
#pragma push_macro("ERROR_NO_ASSOCIATION")
#undef ERROR_NO_ASSOCIATION
#pragma push_macro("ERROR_TIMEOUT")
#undef ERROR_TIMEOUT
#pragma push_macro("ERROR_CANT_RESOLVE_FILENAME")
#undef ERROR_CANT_RESOLVE_FILENAME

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

// The Windows number of a failure that a layer speaking errno (the file layer) answered on this
// thread with the value. One errno value stands for several of the system's numbers (2 and 3 are
// both ENOENT; a number without an errno of its own is EIO), so on Windows the layer notes the
// system's own number as it meets each failure, and that number is given while the value is the
// one noted last; the note is used once. Elsewhere, and for any other value, the table's number.
int SystemErrorFromErrno(int errnoValue) noexcept;
// Windows: notes the system's number of the failure just met and the errno value that answers it.
// Nothing elsewhere.
void NoteSystemError(int errnoValue, int systemNumber) noexcept;

}  // namespace orvyn::platform

#pragma pop_macro("ERROR_SUCCESS")
#pragma pop_macro("ERROR_INVALID_FUNCTION")
#pragma pop_macro("ERROR_FILE_NOT_FOUND")
#pragma pop_macro("ERROR_PATH_NOT_FOUND")
#pragma pop_macro("ERROR_TOO_MANY_OPEN_FILES")
#pragma pop_macro("ERROR_ACCESS_DENIED")
#pragma pop_macro("ERROR_INVALID_HANDLE")
#pragma pop_macro("ERROR_NOT_ENOUGH_MEMORY")
#pragma pop_macro("ERROR_NOT_SAME_DEVICE")
#pragma pop_macro("ERROR_WRITE_PROTECT")
#pragma pop_macro("ERROR_GEN_FAILURE")
#pragma pop_macro("ERROR_SHARING_VIOLATION")
#pragma pop_macro("ERROR_LOCK_VIOLATION")
#pragma pop_macro("ERROR_HANDLE_EOF")
#pragma pop_macro("ERROR_NOT_SUPPORTED")
#pragma pop_macro("ERROR_FILE_EXISTS")
#pragma pop_macro("ERROR_INVALID_PARAMETER")
#pragma pop_macro("ERROR_BROKEN_PIPE")
#pragma pop_macro("ERROR_DISK_FULL")
#pragma pop_macro("ERROR_INSUFFICIENT_BUFFER")
#pragma pop_macro("ERROR_INVALID_NAME")
#pragma pop_macro("ERROR_DIR_NOT_EMPTY")
#pragma pop_macro("ERROR_BAD_EXE_FORMAT")
#pragma pop_macro("ERROR_ALREADY_EXISTS")
#pragma pop_macro("ERROR_FILENAME_EXCED_RANGE")
#pragma pop_macro("ERROR_FILE_TOO_LARGE")
#pragma pop_macro("ERROR_DIRECTORY")
#pragma pop_macro("ERROR_NOT_OWNER")
#pragma pop_macro("ERROR_IO_DEVICE")
#pragma pop_macro("ERROR_DISK_QUOTA_EXCEEDED")
#pragma pop_macro("ERROR_NO_ASSOCIATION")
#pragma pop_macro("ERROR_TIMEOUT")
#pragma pop_macro("ERROR_CANT_RESOLVE_FILENAME")
