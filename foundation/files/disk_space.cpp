#include "foundation/files/disk_space.h"

#include <algorithm>
#include <limits>

#include "foundation/files/native_path.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

using platform::fs::EntryKind;

bool QueryVolumeOf(const std::string& nativePath, DiskSpace& space) {
  platform::fs::VolumeInfo volume;
  if (files_detail::Fs().QueryVolume(nativePath, volume) != 0)
    return false;
  space.m_available = volume.available;
  space.m_total = volume.total;
  space.m_totalFree = volume.totalFree;
  return true;
}

// The folder itself when it is there, else its nearest parent that is; empty when none is.
std::string NearestFolder(std::string path) {
  if (path.empty())
    return {};
  for (;;) {
    path.resize(files_detail::LengthWithoutTrailingSeparators(path));
    // "C:" alone is the drive's current folder; its root is "C:/".
    if (path.size() == 2 && files_detail::RootLength(path) == 2)
      path += '/';
    platform::fs::FileStatus status;
    if (files_detail::Fs().Status(path, true, status) == 0 && status.kind == EntryKind::Directory)
      return path;
    const size_t root = files_detail::RootLength(path);
    if (path == "." || path.size() <= root)
      return {};
    const size_t slash = path.find_last_of('/');
    // A relative path's first folder lies in the working folder; a root keeps its separator.
    path = slash == std::string::npos ? "." : path.substr(0, std::max(slash, root));
  }
}

}  // namespace

bool DiskSpace::Query(const std::u16string& folder) {
  return QueryVolumeOf(files_detail::ToNativePath(Utf8String(folder)), *this);
}

bool DiskSpace::QueryNearest(const std::u16string& folder) {
  const std::string nearest = NearestFolder(files_detail::ToNativePath(Utf8String(folder)));
  if (nearest.empty() || !QueryVolumeOf(nearest, *this))
    return false;
  if (files_detail::Fs().FindMountPoint(nearest, m_mountPoint) != 0)
    m_mountPoint = nearest;
  return true;
}

bool DiskSpace::HasRoomFor(uint64_t needed) const {
  return m_available > SAFETY_MARGIN && m_available - SAFETY_MARGIN > needed;
}

int32_t DiskSpace::RoomInMegabytes(uint64_t needed) {
  constexpr uint64_t MEBIBYTE = 1048576;
  constexpr uint64_t LARGEST = std::numeric_limits<int32_t>::max();
  if (needed >= LARGEST * MEBIBYTE - SAFETY_MARGIN)
    return static_cast<int32_t>(LARGEST);
  const uint64_t room = needed + SAFETY_MARGIN + 1;
  return static_cast<int32_t>((room + MEBIBYTE - 1) / MEBIBYTE);
}

}  // namespace orvyn::foundation
