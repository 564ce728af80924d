/*
 * Turns a run of compressed blocks into plain bytes and writes them into a game file at an offset.
 * Check must succeed first: it measures the blocks, then decodes all of them, keeping the result
 * only when it is small enough. WriteTo then writes the bytes in memory with one call, or decodes
 * the blocks a second time and writes them in pieces. The object only points at the blocks and at
 * bytes decoded beforehand, so both must outlive its use of them.
 */
#include "patch/engine/game_file_content.h"

#include <algorithm>
#include <new>

#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

// A short write counts as a failure. The count is narrowed to 32 bits, which holds because callers
// pass at most KEPT_PLAIN_BYTES or one piece.
bool WriteAll(foundation::Win32File& file, const uint8_t* bytes, uint64_t count, uint64_t offset) {
  uint64_t done = 0;
  return file.WriteAt(bytes, static_cast<uint32_t>(count), &done, offset) && done == count;
}

}  // namespace

bool MeasureContent(const uint8_t* blocks, uint64_t length, int platformId, uint64_t* plainLength) {
  return DecompressBlocks(nullptr, 0, plainLength, blocks, length, platformId) == BLOCK_OK;
}

bool DecodeContent(const uint8_t* blocks, uint64_t length, int platformId, uint8_t* out,
                   uint64_t plainLength) {
  // With a null out, each block is decoded over the one before it here, so checking long content
  // needs no buffer of its full length.
  uint8_t area[BLOCK_AREA_SIZE];
  BlockDecoder decoder;
  uint64_t consumed = 0;
  uint64_t produced = 0;
  while (consumed < length) {
    uint32_t plainSize = 0;
    uint64_t blockLength = 0;
    const uint64_t room = out != nullptr ? plainLength - produced : sizeof area;
    if (decoder.Next(blocks + consumed, length - consumed, out != nullptr ? out + produced : area,
                     static_cast<uint32_t>(std::min<uint64_t>(room, UINT32_MAX)), platformId,
                     &plainSize, &blockLength) != BLOCK_OK) {
      return false;
    }
    consumed += blockLength;
    produced += plainSize;
  }
  return true;
}

GameFileContent::GameFileContent(const uint8_t* blocks, uint64_t length, int platformId,
                                 const uint8_t* decoded, uint64_t decodedLength)
    : m_blocks(blocks),
      m_length(length),
      m_platformId(platformId),
      m_plainLength(decodedLength),
      m_decoded(decoded) {}

GameFileContent::~GameFileContent() = default;

int GameFileContent::Check() {
  if (m_decoded != nullptr)
    return 0;
  m_plain.reset();
  // The headers alone give the declared length: small content is decoded once, into a buffer of
  // exactly that size.
  if (!MeasureContent(m_blocks, m_length, m_platformId, &m_plainLength))
    return ERR_FILEOP_BAD_CONTENT;
  // Exactly 4,194,304 bytes are still kept; one more leaves m_plain null, so the decode below only
  // checks and WriteTo goes through WritePieces.
  if (m_plainLength <= KEPT_PLAIN_BYTES) {
    m_plain.reset(new (std::nothrow) uint8_t[m_plainLength + 1]);
    if (!m_plain)
      return ERR_FILEOP_NO_MEMORY;
  }
  if (!DecodeContent(m_blocks, m_length, m_platformId, m_plain.get(), m_plainLength)) {
    m_plain.reset();
    return ERR_FILEOP_BAD_CONTENT;
  }
  return 0;
}

std::shared_ptr<const void> GameFileContent::TakeKept(std::shared_ptr<const void> decodedKeep) {
  if (m_decoded != nullptr)
    return decodedKeep;
  // Releasing empties m_plain, so KeptBytes returns null afterwards: callers read the pointer and
  // length before this call.
  return std::shared_ptr<const uint8_t[]>(m_plain.release());
}

int GameFileContent::WriteTo(foundation::Win32File& file, uint64_t offset) {
  const uint8_t* plain = KeptBytes();
  if (plain != nullptr) {
    if (m_plainLength > 0 && !WriteAll(file, plain, m_plainLength, offset))
      return ERR_ARC_SHORT_WRITE;
    return 0;
  }
  return WritePieces(file, offset);
}

// Decodes again into one piece of WRITE_PIECE_BYTES at a time and writes each when it is full.
int GameFileContent::WritePieces(foundation::Win32File& file, uint64_t offset) {
  std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[WRITE_PIECE_BYTES]);
  if (!piece)
    return ERR_FILEOP_NO_MEMORY;
  BlockDecoder decoder;
  uint64_t consumed = 0;
  uint64_t filled = 0;
  while (consumed < m_length) {
    // Flushing before the decode leaves every block at least BLOCK_AREA_SIZE bytes of room, so
    // pieces may be written slightly short of full.
    if (WRITE_PIECE_BYTES - filled < BLOCK_AREA_SIZE) {
      if (!WriteAll(file, piece.get(), filled, offset))
        return ERR_ARC_SHORT_WRITE;
      offset += filled;
      filled = 0;
    }
    uint32_t plainSize = 0;
    uint64_t blockLength = 0;
    if (decoder.Next(m_blocks + consumed, m_length - consumed, piece.get() + filled,
                     static_cast<uint32_t>(WRITE_PIECE_BYTES - filled), m_platformId, &plainSize,
                     &blockLength) != BLOCK_OK) {
      return ERR_FILEOP_BAD_CONTENT;
    }
    consumed += blockLength;
    filled += plainSize;
  }
  if (filled > 0 && !WriteAll(file, piece.get(), filled, offset))
    return ERR_ARC_SHORT_WRITE;
  return 0;
}

}  // namespace orvyn::patch
