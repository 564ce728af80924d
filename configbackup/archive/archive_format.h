#pragma once
// The layout of a backup archive (all numbers little-endian) and the results of its operations.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvyn::configbackup {

inline constexpr int BACKUP_OK = 0;
inline constexpr int BACKUP_ERR_NO_USER_FOLDER = 1;
inline constexpr int BACKUP_ERR_CREATE_ARCHIVE = 2;
inline constexpr int BACKUP_ERR_OPEN_ARCHIVE = 3;
inline constexpr int BACKUP_ERR_NO_CHARACTER = 4;
inline constexpr int BACKUP_ERR_CORRUPT_ARCHIVE = 5;
// A restore that could not write every file it should have: the files it could not write stay as
// they were.
inline constexpr int BACKUP_ERR_WRITE_SETTINGS = 6;

inline constexpr uint32_t ARCHIVE_MAGIC = 0xEA0F5DC3;
inline constexpr size_t ARCHIVE_HEADER_SIZE = 16;
inline constexpr uint16_t COMMON_RECORD_COUNT = 2;

// The common files in the order of their records; their names are not stored.
inline constexpr std::string_view COMMON_FILE_NAMES[COMMON_RECORD_COUNT] = {"ORVYN_BOOT.cfg",
                                                                            "VEVOROZA.dat"};
inline constexpr std::string_view GAME_CONFIG_FILE_NAME = "ORVYN.cfg";

// u64 newest time, u64 id, u32 file count, u32 end offset.
inline constexpr size_t CHARACTER_RECORD_HEAD_SIZE = 24;
// Three u64 times before the name size.
inline constexpr size_t FILE_RECORD_TIMES_SIZE = 24;
// 260 UTF-16 units with the terminator.
inline constexpr uint32_t MAX_NAME_SIZE = 520;

// Settings files are small; a record that inflates to more is a decompression bomb, and a file
// this large is not backed up (no archive is written that a restore would refuse).
inline constexpr uint64_t MAX_INFLATED_FILE_SIZE = 64ull << 20;

inline constexpr size_t ZLIB_BUFFER_SIZE = 4096;
inline constexpr size_t CHECKSUM_READ_SIZE = 16384;

struct ArchiveHeader {
  uint32_t magic = ARCHIVE_MAGIC;
  uint32_t totalSize = 0;
  uint32_t checksum = 0;
  uint16_t commonCount = COMMON_RECORD_COUNT;
  uint16_t characterCount = 0;
};

void EncodeArchiveHeader(const ArchiveHeader& header, uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]);
ArchiveHeader DecodeArchiveHeader(const uint8_t (&bytes)[ARCHIVE_HEADER_SIZE]);

// Little-endian numbers in and out of byte buffers.
void PutU16(uint8_t* out, uint16_t value);
void PutU32(uint8_t* out, uint32_t value);
void PutU64(uint8_t* out, uint64_t value);
uint16_t GetU16(const uint8_t* in);
uint32_t GetU32(const uint8_t* in);
uint64_t GetU64(const uint8_t* in);

}  // namespace orvyn::configbackup
