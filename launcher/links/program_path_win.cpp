#include "platform/ui/win32_api.h"

#include "launcher/links/program_path.h"

#include <memory>
#include <vector>

#include "platform/core/system_handle_win.h"
#include "platform/core/utf8_wide_win.h"

namespace orvyn::launcher {
namespace {

using platform::OwnedHandle;

// The system answers in its long form (\\?\C:\... or \\?\UNC\server\...); the
// path is given back as programs are usually named.
std::string WithoutLongPrefix(std::wstring_view path) {
  constexpr std::wstring_view LONG_PREFIX = L"\\\\?\\";
  constexpr std::wstring_view LONG_SHARE = L"\\\\?\\UNC\\";
  if (path.substr(0, LONG_SHARE.size()) == LONG_SHARE)
    return platform::Utf8FromWide(L"\\\\" + std::wstring(path.substr(LONG_SHARE.size())));
  if (path.substr(0, LONG_PREFIX.size()) == LONG_PREFIX && path.size() > LONG_PREFIX.size() + 1 &&
      path[LONG_PREFIX.size() + 1] == L':')
    return platform::Utf8FromWide(path.substr(LONG_PREFIX.size()));
  return platform::Utf8FromWide(path);
}

// The file's final path as the system normalises it (its links followed, each name spelled as on
// the disk), so that two spellings of one file give the same text.
std::string FinalPath(const std::wstring& path) {
  const OwnedHandle file(
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file)
    return {};
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length == 0)
      return {};
    if (length < buffer.size())
      return WithoutLongPrefix(std::wstring_view(buffer.data(), length));
    buffer.resize(length + 1);
  }
}

}  // namespace

std::string ResolvedProgramPath(const std::string& path) {
  return FinalPath(platform::WideFromUtf8(path));
}

std::string ProgramOfRunningProcess(pid_t process) {
  const OwnedHandle handle(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process)));
  if (!handle)
    return {};
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    if (::QueryFullProcessImageNameW(handle.Get(), 0, buffer.data(), &length))
      return FinalPath(std::wstring(buffer.data(), length));
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768)
      return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace orvyn::launcher
