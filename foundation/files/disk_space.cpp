#include "foundation/files/disk_space.h"

#include "foundation/files/native_path.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

bool DiskSpace::Query(const std::u16string& folder) {
  Utf8String path(folder);
  platform::fs::VolumeInfo volume;
  if (files_detail::Fs().QueryVolume(files_detail::ToNativePath(path), volume) != 0)
    return false;
  m_available = volume.available;
  m_total = volume.total;
  m_totalFree = volume.totalFree;
  return true;
}

bool DiskSpace::HasRoomFor(uint64_t needed) const {
  return m_available > SAFETY_MARGIN && m_available - SAFETY_MARGIN > needed;
}

}  // namespace orvyn::foundation
