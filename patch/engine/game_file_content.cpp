#include "patch/engine/game_file_content.h"

#include <new>

#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

bool WriteAll(foundation::Win32File& file, const uint8_t* bytes, uint64_t count, uint64_t offset) {
  uint64_t done = 0;
  return file.WriteAt(bytes, static_cast<uint32_t>(count), &done, offset) && done == count;
}

}  // namespace

GameFileContent::GameFileContent(const uint8_t* blocks, uint64_t length, int platformId)
    : m_blocks(blocks), m_length(length), m_platformId(platformId) {}

GameFileContent::~GameFileContent() = default;

int GameFileContent::Check() {
  m_plain.reset();
  // The headers alone give the declared length: small content is decoded once, into a buffer of
  // exactly that size.
  if (DecompressBlocks(nullptr, 0, &m_plainLength, m_blocks, m_length, m_platformId) != BLOCK_OK)
    return ERR_FILEOP_BAD_CONTENT;
  uint8_t area[BLOCK_AREA_SIZE];
  uint8_t* out = area;
  if (m_plainLength <= KEPT_PLAIN_BYTES) {
    m_plain.reset(new (std::nothrow) uint8_t[m_plainLength + 1]);
    if (!m_plain)
      return ERR_FILEOP_NO_MEMORY;
    out = m_plain.get();
  }
  BlockDecoder decoder;
  uint64_t consumed = 0;
  uint64_t produced = 0;
  while (consumed < m_length) {
    uint32_t plainSize = 0;
    uint64_t blockLength = 0;
    const bool kept = m_plain != nullptr;
    const uint64_t room = kept ? m_plainLength - produced : sizeof area;
    if (decoder.Next(m_blocks + consumed, m_length - consumed, kept ? out + produced : area,
                     static_cast<uint32_t>(room), m_platformId, &plainSize,
                     &blockLength) != BLOCK_OK) {
      m_plain.reset();
      return ERR_FILEOP_BAD_CONTENT;
    }
    consumed += blockLength;
    produced += plainSize;
  }
  return 0;
}

int GameFileContent::WriteTo(foundation::Win32File& file, uint64_t offset) {
  if (m_plain) {
    if (m_plainLength > 0 && !WriteAll(file, m_plain.get(), m_plainLength, offset))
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
