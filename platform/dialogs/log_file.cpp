#include "platform/dialogs/log_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvyn::platform::detail {

std::string ReadLogFile(const std::string& path) {
  // A narrow path would be read in the ANSI code page on Windows.
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace orvyn::platform::detail
