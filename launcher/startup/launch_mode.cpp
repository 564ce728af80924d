#include "launcher/startup/launch_mode.h"

#include <algorithm>
#include <memory>

#include "platform/fs/file_system.h"

namespace orvyn::launcher {
namespace {

constexpr size_t FILE_BYTES = 128;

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
  // Through the file layer's wide names: a stream would read the path in the ANSI code page and
  // miss an install folder named in another script.
  namespace pfs = platform::fs;
  std::unique_ptr<pfs::FileHandle> file;
  if (pfs::CurrentFileSystem().Open(rootFolder + "/etc/install.def", pfs::Access::Read,
                                    pfs::Disposition::OpenExisting, file) == 0) {
    std::string bytes(FILE_BYTES, '\0');
    size_t filled = 0;
    size_t done = 0;
    while (filled < bytes.size() &&
           file->Read(bytes.data() + filled, bytes.size() - filled, done) == 0 && done > 0)
      filled += done;
    bytes.resize(filled);
    if (!bytes.empty())
      mode = FilterLaunchText(bytes);
  }
  // The environment's value replaces it as it is: it reaches the page only as an escaped script
  // string. It is cut to what the launch mode holds, never inside a character.
  if (environment) {
    size_t length = std::min(environment->size(), LAUNCH_MODE_CHARS);
    if (length < environment->size()) {
      while (length > 0 && (static_cast<unsigned char>((*environment)[length]) & 0xC0) == 0x80)
        --length;
    }
    mode = environment->substr(0, length);
  }
  return mode;
}

}  // namespace orvyn::launcher
