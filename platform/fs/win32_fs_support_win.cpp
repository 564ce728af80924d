#include "platform/fs/win32_fs_support.h"

#include <cerrno>
#include <string_view>

#include "platform/core/utf8_wide_win.h"
#include "platform/core/win32_error.h"

namespace orvyn::platform::fs::win32 {
namespace {

// Below this many characters a path is passed as written; the classic limit is 260 with room
// for a file name of 8.3 form in the folder case.
constexpr size_t kPlainPathLimit = 248;

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

struct ErrorMapping {
  DWORD win32;
  int errnoValue;
};

// A missing parent answers ENOENT as it does on POSIX, so the callers that make missing folders
// on that answer work alike on both.
constexpr ErrorMapping kErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_NOT_READY, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_CURRENT_DIRECTORY, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EAGAIN},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_SUPPORTED, ENOSYS},
    {ERROR_INVALID_FUNCTION, ENOSYS},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_BAD_PATHNAME, EINVAL},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_NO_UNICODE_TRANSLATION, EINVAL},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_TIMEOUT, ETIMEDOUT},
};

}  // namespace

int WidePath(const std::string& path, std::wstring& out) {
  out.clear();
  if (path.empty())
    return 0;
  out = WideFromUtf8(path);
  // A name that is not UTF-8 is refused rather than opened under its replaced form: only text
  // that is UTF-8 comes back unchanged from the wide form.
  if (Utf8FromWide(out) != path) {
    out.clear();
    return EINVAL;
  }
  for (wchar_t& c : out) {
    if (c == L'/')
      c = L'\\';
  }
  if (out.size() < kPlainPathLimit || out.compare(0, kLongPrefix.size(), kLongPrefix) == 0)
    return 0;
  // The prefixed form is taken as it stands, so "." and ".." and repeated separators are settled
  // first.
  const DWORD needed = ::GetFullPathNameW(out.c_str(), 0, nullptr, nullptr);
  if (needed == 0)
    return LastErrno();
  std::wstring full(needed, L'\0');
  const DWORD written = ::GetFullPathNameW(out.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed)
    return LastErrno();
  full.resize(written);
  if (full.compare(0, 2, L"\\\\") == 0)
    out = std::wstring(kLongUncPrefix) + full.substr(2);
  else
    out = std::wstring(kLongPrefix) + full;
  return 0;
}

std::string Utf8Path(const std::wstring& path) {
  std::wstring_view view(path);
  std::wstring unc;
  if (view.substr(0, kLongUncPrefix.size()) == kLongUncPrefix) {
    unc = L"\\\\" + std::wstring(view.substr(kLongUncPrefix.size()));
    view = unc;
  } else if (view.substr(0, kLongPrefix.size()) == kLongPrefix) {
    view.remove_prefix(kLongPrefix.size());
  }
  std::string out = Utf8FromWide(view);
  for (char& c : out) {
    if (c == '\\')
      c = '/';
  }
  return out;
}

int ErrnoFromWin32(DWORD error) {
  if (error == ERROR_SUCCESS)
    return 0;
  int errnoValue = EIO;
  for (const ErrorMapping& m : kErrors) {
    if (m.win32 == error) {
      errnoValue = m.errnoValue;
      break;
    }
  }
  // The callers test the errno value; the error stack shows the system's own number.
  NoteSystemError(errnoValue, static_cast<int>(error));
  return errnoValue;
}

int LastErrno() {
  const int mapped = ErrnoFromWin32(::GetLastError());
  return mapped != 0 ? mapped : EIO;
}

bool IsLinkAttributes(DWORD attributes, DWORD reparseTag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparseTag);
}

int EntryAttributes(const std::wstring& widePath, DWORD& attributes, DWORD& reparseTag) {
  attributes = INVALID_FILE_ATTRIBUTES;
  reparseTag = 0;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(widePath.c_str(), GetFileExInfoStandard, &data))
    return LastErrno();
  attributes = data.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return 0;
  // The tag is only in the folder's listing of the entry.
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(widePath.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    reparseTag = found.dwReserved0;
    ::FindClose(search);
  }
  return 0;
}

int OpenForAttributes(const std::wstring& widePath, DWORD access, bool followLinks,
                      OwnedHandle& out) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!followLinks)
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  out = OwnedHandle(::CreateFileW(widePath.c_str(), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags, nullptr));
  return out.Valid() ? 0 : LastErrno();
}

int OpenForAttributes(const std::string& path, DWORD access, bool followLinks, OwnedHandle& out) {
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return OpenForAttributes(wide, access, followLinks, out);
}

void UnixFromFileTime(const FILETIME& time, int64_t& seconds, uint32_t& nanoseconds) {
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                             time.dwLowDateTime) -
                        kUnixEpochIn100ns;
  int64_t whole = ticks / 10000000;
  int64_t rest = ticks % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --whole;
  }
  seconds = whole;
  nanoseconds = static_cast<uint32_t>(rest * 100);
}

FILETIME FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
  const uint64_t ticks =
      static_cast<uint64_t>(seconds * 10000000 + kUnixEpochIn100ns +
                            static_cast<int64_t>(nanoseconds % 1000000000u) / 100);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

}  // namespace orvyn::platform::fs::win32
