#pragma once
// The ArcPack block: a 16-byte header (header size 16, 0, data size or 32,000 for stored data,
// plain size), raw-deflated or stored data, zero padding to a multiple of 128 bytes.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvyn::patch {

inline constexpr uint32_t BLOCK_HEADER_SIZE = 16;
inline constexpr uint32_t BLOCK_MAX_PLAIN = 16000;
inline constexpr uint32_t BLOCK_AREA_SIZE = 16384;
inline constexpr uint32_t BLOCK_STORED_MARKER = 32000;
inline constexpr uint32_t BLOCK_ALIGNMENT = 128;

enum BlockCodecResult : int {
  BLOCK_OK = 0,
  BLOCK_TOO_LARGE = 1,     // compress: more than 16,000 plain bytes
  BLOCK_EMPTY = 1,         // decompress: plain size 0
  BLOCK_NO_ROOM = 2,       // compress: capacity too small; decompress: out area too small
  BLOCK_CODEC_FAILED = 3,  // compressor failure, or data that does not inflate exactly
  BLOCK_MALFORMED = 4,     // header sizes out of range or running past the bytes given
};

inline constexpr uint64_t PadToBlockAlignment(uint64_t length) {
  return (length + BLOCK_ALIGNMENT - 1) / BLOCK_ALIGNMENT * BLOCK_ALIGNMENT;
}

// Zlib results; level -1 means 6, above 9 gives -2. Each call runs its own stream.
int DeflateRaw(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t length, int level);
int DeflateRawBest(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t length);
int InflateRaw(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t length);

// capacity in: room at out; out: the padded block length.
int CompressBlock(const uint8_t* plain, uint32_t length, uint8_t* out, uint32_t* capacity,
                  int platformId);
// Without an output buffer adds up the padded block lengths into *outLength (from 0). With one,
// zeroes *outLength bytes of it and writes the blocks (the caller measured first).
int CompressBlocks(const uint8_t* plain, uint64_t length, uint8_t* out, uint64_t* outLength,
                   int platformId);

// Decodes one block of available bytes into out (room for outCapacity bytes); *plainSize gets
// the block's plain size and *blockLength its padded length.
int DecompressBlock(const uint8_t* block, uint64_t available, uint8_t* out, uint32_t outCapacity,
                    int platformId, uint32_t* plainSize, uint64_t* blockLength);
// Without a buffer: *outLength becomes the total plain length. With one (outCapacity bytes,
// zeroed first): the blocks are decoded into it. Every block is checked whole: sizes in range,
// nothing past byteCount, inflate ending exactly at the declared sizes.
int DecompressBlocks(uint8_t* out, uint64_t outCapacity, uint64_t* outLength, const uint8_t* blocks,
                     uint64_t byteCount, int platformId);

// Decodes a run of blocks one at a time with one inflate stream, so a caller can walk content of
// any length holding no more than one block's plain bytes.
class BlockDecoder {
 public:
  BlockDecoder();
  ~BlockDecoder();
  BlockDecoder(const BlockDecoder&) = delete;
  BlockDecoder& operator=(const BlockDecoder&) = delete;

  // DecompressBlock with the stream kept between calls; out null checks the header only.
  int Next(const uint8_t* block, uint64_t available, uint8_t* out, uint32_t outCapacity,
           int platformId, uint32_t* plainSize, uint64_t* blockLength);

 private:
  class Inflater;
  std::unique_ptr<Inflater> m_inflater;
};

void SwapBlockHeader(uint8_t header[16], int platformId);
void SwapEmptyBlockHeader(uint8_t header[20], int platformId);

}  // namespace orvyn::patch
