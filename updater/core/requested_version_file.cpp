/*
 * Checks a request to write a version file, derives the file's path from the expansion number and
 * replaces the file's content. The request is judged before any folder is created, so a refused
 * one changes nothing on disk. The outcome code tells a refusal from a failure to create the
 * folder or to write the file.
 */
#include "updater/core/requested_version_file.h"

#include <algorithm>
#include <cstdio>

#include "foundation/files/contained_path.h"
#include "foundation/files/file_util.h"
#include "foundation/files/safe_file_write.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::updater {
namespace {

constexpr size_t VERSION_FIELD = 32;

// Brings both spellings of a folder to one form for comparison: "C:\game\" becomes "C:/game". A
// lone "/" stays, so the root does not turn into an empty text.
std::string NormalisedFolder(std::string folder) {
  std::replace(folder.begin(), folder.end(), '\\', '/');
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

}  // namespace

bool IsVersionText(const std::string& version) {
  if (version.empty() || version.size() >= VERSION_FIELD)
    return false;
  return std::all_of(version.begin(), version.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
           c == '_' || c == '-';
  });
}

int32_t WriteRequestedVersionFile(uint32_t expansion, const std::string& folder,
                                  const std::string& version, const std::string& targetFolder) {
  const std::string target = NormalisedFolder(targetFolder);
  // An empty target is refused first, since it would otherwise equal an empty requested folder.
  // The comparison is textual and respects case.
  if (target.empty() || NormalisedFolder(folder) != target || expansion > MAX_EXPANSION_NUMBER ||
      !IsVersionText(version))
    return VERSION_WRITE_REFUSED;

  char relative[64];
  // Expansion 3 gives "arcpack/ex3/ex3.ver". The longest accepted number, 255, makes 23
  // characters, well within the buffer.
  if (expansion == 0)
    std::snprintf(relative, sizeof relative, "orvyngame.ver");
  else
    std::snprintf(relative, sizeof relative, "arcpack/ex%u/ex%u.ver", expansion, expansion);
  foundation::Utf8String path;
  // Joined through the containment helper, so a link planted below the game folder cannot carry
  // the write elsewhere.
  if (!foundation::JoinContainedPath(foundation::Utf8String(target.c_str()),
                                     foundation::Utf8String(relative), path) ||
      path.ByteLength() > MAX_VERSION_FILE_PATH)
    return VERSION_WRITE_REFUSED;

  const std::string full(path.CStr());
  const std::string parent = full.substr(0, full.rfind('/'));
  if (!foundation::FileUtil::CreateDirectoryTree(foundation::Utf8String(parent.c_str())))
    return VERSION_WRITE_OPEN_FAILED;
  if (!foundation::WriteFileReplacing(path, version.data(), version.size()))
    return VERSION_WRITE_SHORT;
  return VERSION_WRITE_DONE;
}

}  // namespace orvyn::updater
