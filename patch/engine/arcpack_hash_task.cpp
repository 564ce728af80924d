/*
 * Checks ArcPack index and data files against the SHA-1 hashes stored in them. ArcPackHashTask
 * works in steps: Run picks the phase, from opening the file through its two header blocks to the
 * regions these describe, and RunRegions returns false once it has passed them all. Reading
 * carries on from the file position, so the phases must run in order. VerifyIndexFile and
 * VerifyDataFile make similar checks in a single call through HashRegion.
 */
#include "patch/engine/arcpack_hash_task.h"

#include <algorithm>
#include <cstring>

#include "patch/engine/byte_order.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

using foundation::Sha1Context;
using foundation::Win32File;

// Each descriptor is a 4-byte start, a 4-byte size and a 20-byte hash. The swap lists below leave
// the hashes out, since those are plain bytes.
constexpr size_t kIndexDescriptors[4] = {8, 84, 156, 228};
constexpr size_t kIndexSwapped[] = {0, 4, 8, 12, 80, 84, 88, 156, 160, 228, 232, 300};
constexpr size_t kDataSwapped32[] = {0, 4, 8, 12, 16, 20};

// The hash covers the first 960 bytes and sits right behind them; the last 44 bytes of the block
// are not part of it.
bool BlockHashMatches(const uint8_t block[1024]) {
  Sha1Context sha;
  sha.Reset();
  sha.Input(block, 960);
  uint8_t digest[20];
  sha.Result(digest);
  return std::memcmp(digest, block + 960, 20) == 0;
}

void Reverse(uint8_t* p, size_t n) {
  std::reverse(p, p + n);
}

// Call only after BlockHashMatches, which hashes the bytes in the order they have in the file.
void SwapIndexBlock(uint8_t block[1024]) {
  for (size_t offset : kIndexSwapped)
    Reverse(block + offset, 4);
}

void SwapDataBlock(uint8_t block[1024]) {
  for (size_t offset : kDataSwapped32)
    Reverse(block + offset, 4);
  Reverse(block + 24, 8);
}

bool ReadFully(Win32File& file, void* buffer, uint32_t count) {
  uint64_t done = 0;
  return file.Read(buffer, count, &done) && done == count;
}

bool SeekTo(Win32File& file, uint64_t offset) {
  int64_t position = 0;
  return file.Seek(static_cast<int64_t>(offset), Win32File::SEEK_ORIGIN_BEGIN, &position) &&
         static_cast<uint64_t>(position) == offset;
}

}  // namespace

ArcPackHashTask::ArcPackHashTask(const Utf8String& fullPath, int32_t prefixLength)
    : FileCheckTask(fullPath, prefixLength) {
  for (RegionHashInfo& info : m_hashInfo)
    info.sha.Reset();
}

ArcPackHashTask::~ArcPackHashTask() = default;

// Reports the relative path, while a region mismatch in RunRegions reports the full one.
bool ArcPackHashTask::FailRelative(int32_t code) {
  m_file.Close();
  return Fail(code, m_relativePath);
}

bool ArcPackHashTask::Run() {
  switch (m_phase) {
    case 0:
      return RunOpen();
    case 1:
      return RunHeaders();
    default:
      return RunRegions();
  }
}

bool ArcPackHashTask::RunOpen() {
  const char* text = m_fullPath.CStr();
  const char* dot = std::strrchr(text, '.');
  if (dot == nullptr)
    return FailRelative(ERR_CHECK_NO_EXTENSION);
  const char* ext = dot + 1;
  // The match is case-sensitive, and of the data files it takes dat0 to dat9; the length test
  // turns away dat10.
  if (std::strcmp(ext, "index") == 0 || std::strcmp(ext, "index2") == 0) {
    m_kind = 0;
  } else if (std::strlen(ext) == 4 && std::strncmp(ext, "dat", 3) == 0 && ext[3] >= '0' &&
             ext[3] <= '9') {
    m_kind = 1;
  } else {
    return FailRelative(ERR_CHECK_NOT_ARCPACK);
  }
  if (!m_file.Open(m_fullPath, "rb", 0) || !m_file.GetSize(&m_fileSize)) {
    return FailRelative(ERR_CHECK_OPEN);
  }
  // An empty file passes this test and fails at the first block read.
  if (m_kind == 1 && m_fileSize % 128 != 0)
    return FailRelative(ERR_CHECK_DATA_SIZE);
  m_phase = 1;
  return true;
}

bool ArcPackHashTask::RunHeaders() {
  if (!ReadFully(m_file, m_firstBlock, 1024))
    return FailRelative(ERR_CHECK_FIRST_BLOCK_SHORT);
  // A single byte, so it can be read before the byte order is known.
  m_byteOrder = m_firstBlock[8];
  m_bytesDone += 1024;
  if (!BlockHashMatches(m_firstBlock))
    return FailRelative(ERR_CHECK_FIRST_BLOCK_HASH);
  if (m_kind == 0) {
    bool full = ReadFully(m_file, m_indexBlock, 1024);
    m_bytesDone += 1024;
    if (!full)
      return FailRelative(ERR_CHECK_INDEX_BLOCK_SHORT);
    if (!BlockHashMatches(m_indexBlock))
      return FailRelative(ERR_CHECK_INDEX_BLOCK_HASH);
    if (m_byteOrder == 1)
      SwapIndexBlock(m_indexBlock);
    for (int i = 0; i < 4; ++i) {
      RegionHashInfo& info = m_hashInfo[i];
      const uint8_t* descriptor = m_indexBlock + kIndexDescriptors[i];
      info.regionStart = info.m_nextReadOffset = LoadLe32(descriptor);
      info.regionSize = info.m_remainingSize = LoadLe32(descriptor + 4);
      std::memcpy(info.expected, descriptor + 8, 20);
      // The fourth region is never hashed here, nor one that starts at 0.
      info.skip = i == 3 || info.regionStart == 0;
    }
  } else {
    // A data file too short for its second block cannot hold what its headers claim.
    bool full = ReadFully(m_file, m_dataBlock, 1024);
    m_bytesDone += 1024;
    if (!full)
      return FailRelative(ERR_CHECK_INDEX_BLOCK_SHORT);
    if (!BlockHashMatches(m_dataBlock))
      return FailRelative(ERR_CHECK_DATA_BLOCK_HASH);
    if (m_byteOrder == 1)
      SwapDataBlock(m_dataBlock);
    RegionHashInfo& info = m_hashInfo[0];
    // Stored in units of 128 bytes: 16 means byte 2,048. Widening first keeps large values from
    // overflowing.
    info.regionStart = info.m_nextReadOffset = uint64_t{LoadLe32(m_dataBlock + 8)} * 128;
    info.regionSize = info.m_remainingSize = uint64_t{LoadLe32(m_dataBlock + 12)} * 128;
    std::memcpy(info.expected, m_dataBlock + 32, 20);
  }
  m_currentRegion = 0;
  m_phase = 2;
  return true;
}

bool ArcPackHashTask::RunRegions() {
  while (m_currentRegion != 4) {
    RegionHashInfo& info = m_hashInfo[m_currentRegion];
    if (info.skip) {
      // Skipped bytes still count as progress, and zeroing the remainder keeps a later call from
      // counting them again.
      m_bytesDone += info.m_remainingSize;
      // A region of size 0 falls through without its hash being compared.
      info.m_remainingSize = 0;
    } else if (info.m_remainingSize != 0 || (!info.seekDone && info.regionSize != 0)) {
      break;
    }
    ++m_currentRegion;
  }
  if (m_currentRegion == 4) {
    m_file.Close();
    // The regions need not cover the whole file, so progress is set to the full size at the end.
    m_bytesDone = m_fileSize;
    return false;
  }
  RegionHashInfo& info = m_hashInfo[m_currentRegion];
  bool error = false;
  // False means bytes are left for the next call; true means the digest is ready or error is set.
  if (!GetSha1NonBlocking(info, info.computed, &error))
    return true;
  if (error || std::memcmp(info.computed, info.expected, 20) != 0) {
    // A region that cannot be read whole cannot match its hash either.
    m_file.Close();
    return Fail(ERR_CHECK_REGION_HASH, m_fullPath);
  }
  return true;
}

bool ArcPackHashTask::GetSha1NonBlocking(RegionHashInfo& info, uint8_t digest[20], bool* error) {
  *error = false;
  // Seeks and resets once per region. Later calls read on from the file position, so nothing else
  // may move m_file between steps.
  if (!info.seekDone) {
    if (!SeekTo(m_file, info.m_nextReadOffset)) {
      *error = true;
      return true;
    }
    std::memset(digest, 0, 20);
    info.sha.Reset();
    info.m_nextReadOffset = 0;
    info.seekDone = true;
  }
  uint8_t* buffer = ReadBuffer();
  // Limits the work of one call, so a large region is spread over several.
  for (int read = 0; read < READS_PER_STEP && info.m_remainingSize != 0; ++read) {
    uint32_t piece =
        static_cast<uint32_t>(std::min<uint64_t>(info.m_remainingSize, CHECK_READ_PIECE));
    if (!ReadFully(m_file, buffer, piece)) {
      *error = true;
      return true;
    }
    m_bytesDone += piece;
    info.sha.Input(buffer, piece);
    info.m_remainingSize -= piece;
  }
  if (info.m_remainingSize != 0)
    return false;
  info.sha.Result(digest);
  return true;
}

bool HashRegion(uint64_t start, uint64_t size, Win32File& file, uint8_t digest[20]) {
  Sha1Context sha;
  sha.Reset();
  if (!SeekTo(file, start))
    return false;
  std::memset(digest, 0, 20);
  // An empty region gives 20 zero bytes, not the SHA-1 of empty input, so its stored hash must be
  // zeros to match.
  if (size == 0)
    return true;
  auto buffer = std::make_unique<uint8_t[]>(CHECK_READ_PIECE);
  while (size > 0) {
    uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(size, CHECK_READ_PIECE));
    if (!ReadFully(file, buffer.get(), piece))
      return false;
    sha.Input(buffer.get(), piece);
    size -= piece;
  }
  sha.Result(digest);
  return true;
}

namespace {

// Opens an ArcPack file and reads its two header blocks, each whole and matching its own hash.
bool OpenWithHeaders(const Utf8String& path, Win32File& file, uint8_t first[1024],
                     uint8_t second[1024]) {
  // The order matters: the second read carries on where the first stopped.
  return file.Open(path, "rb", 0) && ReadFully(file, first, 1024) && BlockHashMatches(first) &&
         ReadFully(file, second, 1024) && BlockHashMatches(second);
}

}  // namespace

bool VerifyIndexFile(const Utf8String& path) {
  Win32File file;
  uint8_t first[1024];
  uint8_t second[1024];
  if (!OpenWithHeaders(path, file, first, second))
    return false;
  // All four regions are hashed here, unlike in ArcPackHashTask, and empty ones are compared too.
  for (size_t descriptor : kIndexDescriptors) {
    uint8_t digest[20];
    if (!HashRegion(LoadLe32(second + descriptor), LoadLe32(second + descriptor + 4), file,
                    digest)) {
      return false;
    }
    if (std::memcmp(digest, second + descriptor + 8, 20) != 0)
      return false;
  }
  return true;
}

bool VerifyDataFile(const Utf8String& path) {
  Win32File file;
  uint8_t first[1024];
  uint8_t second[1024];
  if (!OpenWithHeaders(path, file, first, second))
    return false;
  // LoadLe32 needs the fields in little-endian order, so the swap comes first. It ends at byte 31
  // and leaves the hash at 32 as it is.
  if (first[8] == 1)
    SwapDataBlock(second);
  uint8_t digest[20];
  if (!HashRegion(uint64_t{LoadLe32(second + 8)} * 128, uint64_t{LoadLe32(second + 12)} * 128, file,
                  digest)) {
    return false;
  }
  return std::memcmp(digest, second + 32, 20) == 0;
}

}  // namespace orvyn::patch
