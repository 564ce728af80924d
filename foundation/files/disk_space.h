#pragma once
// Free space of the volume that holds a folder, as the launcher and the patch client test it
// before they download or install.

#include <cstdint>
#include <string>

namespace orvyn::foundation {

class DiskSpace {
 public:
  // Kept free beyond every request.
  static constexpr uint64_t SAFETY_MARGIN = 4194304;

  DiskSpace() = default;

  // True when the volume answered. Reports nothing; callers report their own code.
  bool Query(const std::u16string& folder);
  // As Query, for a folder that may not be made yet: the volume of the nearest folder that is
  // there (the folder itself or one of its parents), and where that volume is mounted
  // (m_mountPoint: the place a player is told to make room on).
  bool QueryNearest(const std::u16string& folder);
  // True when at least needed + 4 MiB + 1 bytes are available. Needed comes from servers, so a
  // huge value never wraps into a yes.
  bool HasRoomFor(uint64_t needed) const;
  // What a box asks a player to free for a need that found no room: the free space, in whole MiB
  // rounded up, with which HasRoomFor(needed) holds, the margin included. At most INT32_MAX, the
  // largest number a box shows.
  static int32_t RoomInMegabytes(uint64_t needed);

  uint64_t m_available = 0;  // free bytes the calling user may use
  uint64_t m_total = 0;
  uint64_t m_totalFree = 0;
  std::string m_mountPoint;  // QueryNearest only; the queried folder when the table has no answer
  // Filled only by the cluster-based query of old systems; this one always has the byte query.
  uint32_t m_sectorsPerCluster = 0;
  uint32_t m_bytesPerSector = 0;
  uint32_t m_freeClusters = 0;
  uint32_t m_totalClusters = 0;
};

}  // namespace orvyn::foundation
