#include <windows.h>

#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/dialogs/log_file.h"

namespace orvyn::platform::detail {
namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() {
    if (m_handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(m_handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

// The writers take turns through a lock on a byte far past any data: appends of several
// processes to one file can otherwise land on the same place.
constexpr DWORD kTurnOffsetHigh = 0x7FFFFFFF;

}  // namespace

void AppendLogLine(const std::string& path, const std::string& line) {
  const Utf16String widePath = Utf8ToUtf16(path);
  FileHandle file(::CreateFileW(AsWide(widePath), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE)
    return;
  OVERLAPPED turn{};
  turn.OffsetHigh = kTurnOffsetHigh;
  if (!::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn))
    return;
  DWORD written = 0;
  ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::UnlockFileEx(file.Get(), 0, 1, 0, &turn);
}

}  // namespace orvyn::platform::detail
