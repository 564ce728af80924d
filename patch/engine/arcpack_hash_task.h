#pragma once
// Checks one ArcPack index or data file: the SHA-1 of its two header blocks, then of every data
// region the headers describe, at most 100 reads of 524,288 bytes per call.

#include <cstdint>

#include "foundation/codec/sha1_context.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/file_check_task.h"

namespace orvyn::patch {

struct RegionHashInfo {
  uint8_t expected[64] = {};
  uint8_t computed[64] = {};
  uint64_t m_nextReadOffset = 0;
  uint64_t m_remainingSize = 0;
  uint64_t regionStart = 0;
  uint64_t regionSize = 0;
  foundation::Sha1Context sha;
  bool skip = false;
  // Whether the seek to the region's start was made: a region may start at offset 0.
  bool seekDone = false;
};

class ArcPackHashTask : public FileCheckTask {
 public:
  static constexpr int READS_PER_STEP = 100;

  ArcPackHashTask(const Utf8String& fullPath, int32_t prefixLength);
  ~ArcPackHashTask() override;

  bool Run() override;

  int Phase() const { return m_phase; }
  const RegionHashInfo& Region(int index) const { return m_hashInfo[index]; }

 private:
  bool RunOpen();
  bool RunHeaders();
  bool RunRegions();
  // True when the region is complete or failed (*error set), false when reads remain.
  bool GetSha1NonBlocking(RegionHashInfo& info, uint8_t digest[20], bool* error);
  bool FailRelative(int32_t code);

  foundation::Win32File m_file;
  int32_t m_kind = 0;  // 0 index file, 1 data file
  uint64_t m_fileSize = 0;
  int m_phase = 0;
  int32_t m_byteOrder = 0;
  uint8_t m_firstBlock[1024] = {};
  uint8_t m_indexBlock[1024] = {};
  uint8_t m_dataBlock[1024] = {};
  int32_t m_currentRegion = 0;
  RegionHashInfo m_hashInfo[5];
};

// Blocking checks of a whole file, for tools.
bool HashRegion(uint64_t start, uint64_t size, foundation::Win32File& file, uint8_t digest[20]);
bool VerifyIndexFile(const Utf8String& path);
bool VerifyDataFile(const Utf8String& path);

}  // namespace orvyn::patch
