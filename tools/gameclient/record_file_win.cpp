/*
 * Keeps the record file through Win32 calls. Replacing writes a sibling ".tmp" file and moves it
 * over the target, while appending writes to the existing file directly; both go through WriteAll
 * and report failure as false.
 */
#include "platform/core/system_handle_win.h"

#include <algorithm>

#include "platform/core/utf8_wide_win.h"
#include "tools/gameclient/record_file.h"

namespace orvyn::tools {
namespace {

using platform::WideFromUtf8;

bool WriteAll(HANDLE file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    // Pieces of at most 1 MiB keep the length within a DWORD whatever the text's size.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (!::WriteFile(file, text.data() + done, piece, &wrote, nullptr) || wrote == 0)
      return false;
    done += wrote;
  }
  return true;
}

}  // namespace

bool ReplaceRecordFile(const std::string& path, const std::string& text) {
  const std::wstring temporary = WideFromUtf8(path + ".tmp");
  bool written = false;
  {
    // Opened with no sharing, so the inner block must close the handle before the move or the
    // delete below can work on the file.
    const platform::OwnedHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
      return false;
    written = WriteAll(file.Get(), text) && ::FlushFileBuffers(file.Get());
  }
  if (!written || !::MoveFileExW(temporary.c_str(), WideFromUtf8(path).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

bool AppendToRecordFile(const std::string& path, const std::string& text) {
  // Append access alone puts each write at the file's end, and OPEN_EXISTING fails when the file
  // is absent.
  const platform::OwnedHandle file(
      ::CreateFileW(WideFromUtf8(path).c_str(), FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && WriteAll(file.Get(), text);
}

}  // namespace orvyn::tools
