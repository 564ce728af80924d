#pragma once
// The changes an ARPK command makes to an open ArcPack data file. Each returns 0 or its code;
// the caller pushes the code.

#include <cstdint>

#include "foundation/files/win32_file.h"
#include "patch/engine/zipatch_format.h"

namespace orvyn::patch {

inline constexpr uint32_t ZERO_BUFFER_SIZE = 1048576;
inline constexpr uint32_t DATA_FILE_HEADER_SIZE = 1024;

// The five-field header at the start of a cleared or empty run of blocks.
void MakeEmptyBlockHeader(uint8_t out[20], uint32_t runLength, int platformId);

// The bytes by which the zero fill of an 'A' (its clear count), the run of a 'D' or the run of an
// 'E' lengthens the open data file; 0 for any other command. A file whose size cannot be read
// counts as empty.
uint64_t FillGrowth(foundation::Win32File* file, const ArpkCommand& command);

int AddDataBlocks(foundation::Win32File* file, const ArpkCommand& command);
// AddDataBlocks's checks: 0, with the bytes of blocks to write at *offset, or the code.
int CheckDataBlocks(foundation::Win32File* file, const ArpkCommand& command, uint64_t* length,
                    uint64_t* offset);
int ClearDataBlocks(foundation::Win32File* file, const ArpkCommand& command, int platformId,
                    ClearRecord* clearRecord);
int ExpandDataBlocks(foundation::Win32File* file, const ArpkCommand& command, int platformId);
int WriteDataFileHeader(foundation::Win32File* file, const ArpkCommand& command);

}  // namespace orvyn::patch
