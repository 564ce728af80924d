#pragma once
// The content of a file add: ArcPack blocks whose plain bytes go into a game file at an offset.
// All of it is decoded before the file is touched, so content that does not decode writes
// nothing; and whatever sizes its blocks declare, an add holds at most a small fixed amount of
// plain bytes in memory.

#include <cstdint>
#include <memory>

#include "foundation/files/win32_file.h"

namespace orvyn::patch {

// The plain length the blocks declare; false when a block header is malformed.
bool MeasureContent(const uint8_t* blocks, uint64_t length, int platformId, uint64_t* plainLength);
// Decodes every block into out, which has room for the measured plain length (null: only checks
// that every block decodes); false when one does not.
bool DecodeContent(const uint8_t* blocks, uint64_t length, int platformId, uint8_t* out,
                   uint64_t plainLength);

class GameFileContent {
 public:
  // Content of up to this many plain bytes is decoded once and kept for the write; longer content
  // is decoded again, a piece at a time, as it is written.
  static constexpr uint64_t KEPT_PLAIN_BYTES = 4u << 20;
  static constexpr uint32_t WRITE_PIECE_BYTES = 1u << 20;

  // decoded: the plain bytes of these blocks, decoded already (by ContentDecodeAhead), or null.
  GameFileContent(const uint8_t* blocks, uint64_t length, int platformId,
                  const uint8_t* decoded = nullptr, uint64_t decodedLength = 0);
  ~GameFileContent();
  GameFileContent(const GameFileContent&) = delete;
  GameFileContent& operator=(const GameFileContent&) = delete;

  // Decodes every block: 0, ERR_FILEOP_BAD_CONTENT or ERR_FILEOP_NO_MEMORY.
  int Check();
  // After a successful Check: the plain bytes written at the offset; 0 or the code.
  int WriteTo(foundation::Win32File& file, uint64_t offset);
  uint64_t PlainLength() const { return m_plainLength; }
  // After a successful Check: the plain bytes when all of them are in memory, else null.
  const uint8_t* KeptBytes() const { return m_decoded != nullptr ? m_decoded : m_plain.get(); }
  // What holds the kept bytes: decodedKeep for those given, else the ones decoded here.
  std::shared_ptr<const void> TakeKept(std::shared_ptr<const void> decodedKeep);

 private:
  int WritePieces(foundation::Win32File& file, uint64_t offset);

  const uint8_t* m_blocks;
  uint64_t m_length;
  int m_platformId;
  uint64_t m_plainLength = 0;
  // The plain bytes, when they fit KEPT_PLAIN_BYTES: decoded here, or given.
  std::unique_ptr<uint8_t[]> m_plain;
  const uint8_t* m_decoded;
};

}  // namespace orvyn::patch
