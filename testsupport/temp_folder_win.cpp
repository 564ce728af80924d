/*
 * Makes a randomly named folder under the system's temporary one and removes it with its contents
 * on destruction. The path is kept as UTF-8 in m_root and turned back into a native path for the
 * removal.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"

namespace orvyn::testsupport {

TempFolder::TempFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937 random(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "-";
    for (int i = 0; i < 6; ++i)
      name += kLetters[random() % (sizeof(kLetters) - 1)];
    const fs::path candidate = base / Utf8Path(name);
    // CreateDirectoryW fails on a name that exists, so two tests never share a folder.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      m_root = Utf8Text(candidate);
      return;
    }
    // Only a name already taken leads to another draw; any other error goes straight to the abort.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  std::fprintf(stderr, "cannot make a temporary folder under %s\n", Utf8Text(base).c_str());
  std::abort();
}

TempFolder::~TempFolder() {
  namespace fs = std::filesystem;
  // Takes the errors that would otherwise be thrown: an exception leaving a destructor ends the
  // program.
  std::error_code ignored;
  // Read-only files and folders would stop the removal.
  for (auto it = fs::recursive_directory_iterator(Utf8Path(m_root), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(Utf8Path(m_root), ignored);
}

}  // namespace orvyn::testsupport
