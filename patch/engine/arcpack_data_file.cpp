/*
 * Makes the changes one command asks of an open data file: writing blocks, clearing or lengthening
 * a run, and replacing a header. Positions and counts come in units of 128 bytes and are widened
 * to 64 bits before multiplying. Each change checks the file and the command before its first
 * write, but a write that fails later leaves the earlier ones in place. FillGrowth only measures.
 */
#include "patch/engine/arcpack_data_file.h"

#include <algorithm>
#include <cstring>

#include "patch/engine/byte_order.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

using foundation::Win32File;

const uint8_t kZeros[ZERO_BUFFER_SIZE] = {};

bool WriteAll(Win32File* file, const uint8_t* bytes, uint32_t count, uint64_t offset) {
  uint64_t done = 0;
  return file->WriteAt(bytes, count, &done, offset) && done == count;
}

// 2,500,000 bytes go out as two pieces of 1,048,576 and one of 402,848; a count of 0 succeeds
// without writing.
bool WriteZeros(Win32File* file, uint64_t count, uint64_t offset) {
  while (count > 0) {
    uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count, ZERO_BUFFER_SIZE));
    if (!WriteAll(file, kZeros, piece, offset))
      return false;
    count -= piece;
    offset += piece;
  }
  return true;
}

}  // namespace

// The fourth field holds the run length less one, so 8 blocks give 7. A run length of 0 would
// wrap, which is why the callers turn it away first.
void MakeEmptyBlockHeader(uint8_t out[20], uint32_t runLength, int platformId) {
  StoreBlockField(out, 128, platformId);
  StoreBlockField(out + 4, 0, platformId);
  StoreBlockField(out + 8, 0, platformId);
  StoreBlockField(out + 12, runLength - 1, platformId);
  StoreBlockField(out + 16, 0, platformId);
}

uint64_t FillGrowth(Win32File* file, const ArpkCommand& command) {
  const uint64_t start = uint64_t{command.blockOffset} * 128;
  uint64_t end = start + uint64_t{command.blockCount} * 128;
  if (command.letter == 'A') {
    if (command.clearCount == 0)
      return 0;
    // The growth is counted from the present end of the file: offset 10 with 4 blocks and 2 to
    // clear ends at 2,048, so a file of 1,600 bytes grows by 448.
    end += uint64_t{command.clearCount} * 128;
  } else if (command.letter != 'D' && command.letter != 'E') {
    return 0;
  }
  uint64_t size = 0;
  if (file == nullptr || !file->GetSize(&size))
    size = 0;
  return end > size ? end - size : 0;
}

int CheckDataBlocks(Win32File* file, const ArpkCommand& command, uint64_t* length,
                    uint64_t* offset) {
  if (file == nullptr || !file->IsOpen())
    return ERR_ARC_ADD_NOT_OPEN;
  *length = uint64_t{command.blockCount} * 128;
  *offset = uint64_t{command.blockOffset} * 128;
  // The blocks must lie within the command's own data, and the length must fit the 32-bit count
  // that WriteAll takes.
  if (*length > command.dataLength || *length > UINT32_MAX)
    return ERR_ARC_BAD_COMMAND;
  return 0;
}

int AddDataBlocks(Win32File* file, const ArpkCommand& command) {
  uint64_t length = 0;
  uint64_t offset = 0;
  if (const int code = CheckDataBlocks(file, command, &length, &offset); code != 0)
    return code;
  if (length > 0 && !WriteAll(file, command.Data(), static_cast<uint32_t>(length), offset)) {
    return ERR_ARC_SHORT_WRITE;
  }
  // The zeros start right after the data and are written even when there are no data blocks.
  if (!WriteZeros(file, uint64_t{command.clearCount} * 128, offset + length)) {
    return ERR_ARC_SHORT_WRITE;
  }
  return 0;
}

int ClearDataBlocks(Win32File* file, const ArpkCommand& command, int platformId,
                    ClearRecord* clearRecord) {
  if (file == nullptr || !file->IsOpen())
    return ERR_ARC_CLEAR_NOT_OPEN;
  if (command.blockCount == 0)
    return ERR_ARC_BAD_COMMAND;
  uint64_t offset = uint64_t{command.blockOffset} * 128;
  uint8_t first[128] = {};
  MakeEmptyBlockHeader(first, command.blockCount, platformId);
  if (!WriteAll(file, first, sizeof first, offset))
    return ERR_ARC_SHORT_WRITE;
  if (!WriteZeros(file, uint64_t{command.blockCount - 1} * 128, offset + 128)) {
    return ERR_ARC_SHORT_WRITE;
  }
  // Counted only after the whole run is written.
  if (clearRecord != nullptr && clearRecord->clearedBytes != nullptr) {
    *clearRecord->clearedBytes += uint64_t{command.blockCount} * 128;
  }
  return 0;
}

int ExpandDataBlocks(Win32File* file, const ArpkCommand& command, int platformId) {
  if (file == nullptr || !file->IsOpen())
    return ERR_ARC_EXPAND_NOT_OPEN;
  if (command.blockCount == 0)
    return ERR_ARC_BAD_COMMAND;
  uint64_t start = uint64_t{command.blockOffset} * 128;
  uint64_t end = start + uint64_t{command.blockCount} * 128;
  uint64_t size = 0;
  if (!file->GetSize(&size))
    return ERR_ARC_EXPAND_SIZE;
  // Only bytes past the present end are zeroed, including a gap before the run. Blocks already in
  // the file keep their contents apart from the 20 header bytes, unlike in ClearDataBlocks.
  if (size < end) {
    if (!WriteZeros(file, end - size, size))
      return ERR_ARC_SHORT_WRITE;
    if (!file->GetSize(&size) || size != end)
      return ERR_ARC_EXPAND_SIZE;
  }
  uint8_t header[20];
  MakeEmptyBlockHeader(header, command.blockCount, platformId);
  int64_t position = 0;
  if (!file->Seek(static_cast<int64_t>(start), Win32File::SEEK_ORIGIN_BEGIN, &position) ||
      static_cast<uint64_t>(position) != start) {
    return ERR_ARC_SEEK;
  }
  uint64_t done = 0;
  if (!file->Write(header, sizeof header, &done) || done != sizeof header) {
    return ERR_ARC_SHORT_WRITE;
  }
  return 0;
}

int WriteDataFileHeader(Win32File* file, const ArpkCommand& command) {
  if (file == nullptr || !file->IsOpen())
    return ERR_ARC_HEADER_NOT_OPEN;
  // Other file kinds succeed with nothing written.
  if (command.FileKind() != 'D')
    return 0;
  if (command.size != 1040 || command.dataLength < DATA_FILE_HEADER_SIZE) {
    return ERR_ARC_HEADER_SIZE;
  }
  uint64_t offset;
  // The two headers lie back to back, 'V' at 0 and 'D' at 1,024.
  if (command.HeaderKind() == 'V') {
    offset = 0;
  } else if (command.HeaderKind() == 'D') {
    offset = DATA_FILE_HEADER_SIZE;
  } else {
    return ERR_ARC_HEADER_KIND;
  }
  if (!WriteAll(file, command.Data(), DATA_FILE_HEADER_SIZE, offset)) {
    return ERR_ARC_SHORT_WRITE;
  }
  return 0;
}

}  // namespace orvyn::patch
