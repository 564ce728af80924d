#include "testsupport/test_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "testsupport/utf8_path.h"

namespace orvyn::testsupport {

namespace fs = std::filesystem;

void WriteText(const std::string& path, std::string_view bytes) {
  std::error_code ignored;
  fs::create_directories(Utf8Path(path).parent_path(), ignored);
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& path) {
  // In bulk through the stream buffer: a character at a time takes minutes for the tens of
  // megabytes some tests read under the sanitizers.
  std::ifstream in(Utf8Path(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(Utf8Path(path), ignored));
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(Utf8Path(folder), ignored))
    names.push_back(Utf8Text(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvyn::testsupport
