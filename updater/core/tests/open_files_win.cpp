#include "platform/ui/win32_api.h"

#include <algorithm>
#include <filesystem>

#include "testsupport/utf8_path.h"
#include "updater/core/tests/open_files.h"

namespace orvyn::updater::testing {

// The system lists no process's handles by name; a file that some handle holds open refuses an
// opening that shares nothing with it.
std::vector<std::string> OpenFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  const std::filesystem::path root(std::u8string(folder.begin(), folder.end()));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file())
      continue;
    const HANDLE file = ::CreateFileW(entry.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
    } else if (::GetLastError() == ERROR_SHARING_VIOLATION) {
      names.push_back(testsupport::GenericUtf8Text(entry.path().lexically_relative(root)));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvyn::updater::testing
