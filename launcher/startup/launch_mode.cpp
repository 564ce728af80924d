#include "launcher/startup/launch_mode.h"

#include <fstream>

namespace orvyn::launcher {
namespace {

constexpr size_t FILE_BYTES = 128;
constexpr size_t ENVIRONMENT_BYTES = 256;

bool Passes(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '!' || c == ',' || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string FilterLaunchText(std::string_view text, size_t maxChars) {
  std::string filtered;
  for (char c : text) {
    if (filtered.size() >= maxChars)
      break;
    if (Passes(c))
      filtered += c;
  }
  return filtered;
}

std::string ReadLaunchMode(const std::string& rootFolder,
                           const std::optional<std::string>& environment) {
  std::string mode = "none";
  std::ifstream file(rootFolder + "/etc/install.def", std::ios::binary);
  if (file) {
    std::string bytes(FILE_BYTES, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (!bytes.empty())
      mode = FilterLaunchText(bytes);
  }
  // The environment's value is outside input like the file: cut and filtered the same way.
  if (environment)
    mode = FilterLaunchText(std::string_view(*environment).substr(0, ENVIRONMENT_BYTES - 1));
  return mode;
}

}  // namespace orvyn::launcher
