/*
 * Works out folder names for a wanted path length, and passes reads and writes on to the
 * whole-file helpers with names taken below the folder.
 */
#include "testsupport/temp_folder.h"

#include <filesystem>

#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::testsupport {

std::string TempFolder::PrefixForRootOf(size_t bytes) {
  const std::string japanese = "\xE6\x97\xA5";
  // As the constructor names the folder: "<prefix>-XXXXXX".
  const auto rootBytes = [](const std::string& prefix) {
    return Utf8Text(std::filesystem::temp_directory_path() / Utf8Path(prefix + "-xxxxxx")).size();
  };
  std::string prefix = "deep";
  // With /tmp as the base and 24 bytes wanted, "deep" gives 16; two letters make 22, a third would
  // make 25, so two x's fill the rest.
  while (rootBytes(prefix + japanese) <= bytes)
    prefix += japanese;
  while (rootBytes(prefix) < bytes)
    prefix += 'x';
  return prefix;
}

void TempFolder::Write(const std::string& relative, std::string_view bytes) const {
  WriteText(Path(relative), bytes);
}

std::string TempFolder::Read(const std::string& relative) const {
  return ReadText(Path(relative));
}

}  // namespace orvyn::testsupport
