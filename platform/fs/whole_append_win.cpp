#include "platform/fs/whole_append.h"

#include "platform/core/system_handle_win.h"
#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"

namespace orvyn::platform {
namespace {

// The writers take turns through a lock on a byte far past any data: appends of several
// processes to one file can otherwise land on the same place.
constexpr DWORD kTurnOffsetHigh = 0x7FFFFFFF;

}  // namespace

bool AppendWhole(const std::string& path, std::string_view text) {
  const Utf16String widePath = Utf8ToUtf16(path);
  const OwnedHandle file(::CreateFileW(AsWide(widePath), FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid())
    return false;
  OVERLAPPED turn{};
  turn.OffsetHigh = kTurnOffsetHigh;
  if (!::LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn))
    return false;
  DWORD written = 0;
  const BOOL wrote =
      ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::UnlockFileEx(file.Get(), 0, 1, 0, &turn);
  return wrote && written == text.size();
}

}  // namespace orvyn::platform
