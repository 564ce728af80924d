/*
 * Trims the path, settles which folder to measure, then compares the free bytes of its volume with
 * the size asked for.
 */
#include "installsupport/findfile/target_space.h"

#include <string_view>

#include "installsupport/findfile/system_error.h"

namespace orvyn::installsupport {
namespace fs = platform::fs;
namespace {

constexpr std::string_view kMakerFolderSuffix = "/Kestrel";

bool IsExistingDirectory(fs::FileSystem& fileSystem, const std::string& path) {
  fs::FileStatus status;
  return fileSystem.Status(path, true, status) == 0 && status.kind == fs::EntryKind::Directory;
}

}  // namespace

int CheckTargetSpaceMb(fs::FileSystem& fileSystem, std::string path, int32_t megabytes) {
  // The file-system root keeps its one separator: stripped, it would name no folder at all.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (!IsExistingDirectory(fileSystem, path) && path.ends_with(kMakerFolderSuffix)) {
    // Noted before the cut, which can leave nothing: "/Kestrel" becomes "" and is restored to "/",
    // while "/opt/Kestrel" becomes "/opt".
    bool absolute = path.front() == '/';
    path.resize(path.size() - kMakerFolderSuffix.size());
    if (path.empty() && absolute)
      path.push_back('/');
  }

  fs::VolumeInfo volume;
  if (int errnoValue = fileSystem.QueryVolume(path, volume); errnoValue != 0)
    return FreeSpaceError(path, errnoValue);

  // Widened before multiplying: 3,000 MB is 3,000,000,000 bytes, too many for int32_t.
  int64_t needed = static_cast<int64_t>(megabytes) * 1000 * 1000;
  // A request of zero or less passes whatever is free; cast to unsigned, a negative one would look
  // enormous.
  if (needed > 0 && volume.available < static_cast<uint64_t>(needed))
    return TARGET_SPACE_TOO_LITTLE;
  return TARGET_SPACE_ENOUGH;
}

}  // namespace orvyn::installsupport
