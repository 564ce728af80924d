#pragma once
// The decoded pieces of a patch file: its header chunk and its ARPK commands.

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace orvyn::patch {

inline constexpr uint8_t ZIPATCH_MAGIC[12] = {0x91, 'Z', 'I',  'P',  'A',  'T',
                                              'C',  'H', 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr uint32_t ZIPATCH_HEADER_SIZE = 244;
inline constexpr uint32_t ZIPATCH_MAX_PATH = 3145728;

// FHDR payload: bytes 0-7 as stored (byte 2 the format version), then 59 big-endian numbers,
// kept here in host order. A shorter payload leaves the rest zero.
struct ZiPatchHeader {
  uint8_t leading[8] = {};
  uint32_t numbers[59] = {};

  int Version() const { return leading[2]; }
  // The number stored at a byte offset from 8 to 240.
  uint32_t NumberAt(uint32_t offset) const { return numbers[(offset - 8) / 4]; }
  uint32_t ItemCount() const { return NumberAt(8); }
  uint32_t RepositoryId() const { return NumberAt(32); }
};

// One ARPK command with its header fields in host order and its data. Fields that a letter
// does not carry stay zero.
struct ArpkCommand {
  uint32_t size = 0;  // S: the whole command, prefix included
  char letter = 0;
  uint8_t stored[3] = {};  // bytes 5-7: F operation letter; H file kind, header kind
  uint32_t headerSize = 0;

  // A, D, E, H ('H' uses the first three), I
  uint16_t categoryId = 0;
  uint16_t subId = 0;
  uint32_t fileNumber = 0;
  uint32_t blockOffset = 0;
  uint32_t blockCount = 0;
  uint32_t clearCount = 0;
  // F ('I' shares the 64-bit fields)
  uint64_t fileOffset = 0;
  uint64_t secondNumber = 0;
  uint32_t pathLength = 0;
  uint16_t expansionId = 0;
  // T
  int32_t platformId = -1;
  uint64_t extraProgressTotal = 0;
  // X
  uint64_t number = 0;

  // S - header size bytes behind the header: where the reader keeps them while the slot runs
  // (borrowed), or in a block of the command's own.
  std::unique_ptr<uint8_t[]> data;
  const uint8_t* borrowed = nullptr;
  uint64_t dataLength = 0;

  const uint8_t* Data() const { return borrowed != nullptr ? borrowed : data.get(); }
  // Gives borrowed bytes a block of the command's own, for a command kept past its slot; false
  // when there is no memory for it.
  bool Own() {
    if (borrowed == nullptr)
      return true;
    data.reset(new (std::nothrow) uint8_t[dataLength + 1]);
    if (!data)
      return false;
    std::memcpy(data.get(), borrowed, dataLength);
    data[dataLength] = 0;
    borrowed = nullptr;
    return true;
  }

  char Operation() const { return static_cast<char>(stored[0]); }
  char FileKind() const { return static_cast<char>(stored[0]); }
  char HeaderKind() const { return static_cast<char>(stored[1]); }
};

// Header sizes by letter; 0 for a letter without a handler.
inline uint32_t ArpkHeaderSize(char letter) {
  switch (letter) {
    case 'A':
    case 'D':
    case 'E':
      return 28;
    case 'F':
    case 'I':
      return 32;
    case 'H':
    case 'X':
      return 16;
    case 'T':
      return 128;
    default:
      return 0;
  }
}

// Handed to the 'A' and 'D' slots: the consumer adds the bytes a 'D' command clears.
struct ClearRecord {
  uint64_t reserved = 0;
  uint64_t* clearedBytes = nullptr;
};

}  // namespace orvyn::patch
