/*
 * Packs plain bytes into headed, zero-padded blocks and unpacks them again, with zlib's raw
 * deflate for the data. CompressBlocks cuts its input into pieces and has CompressBlock build each
 * one, which stores the bytes as they are when deflating does not make them smaller. The decoding
 * calls meet in DecodeOne, which checks the header before it touches the data and reports how far
 * to move on to the next block. DecompressBlocks and BlockDecoder keep one inflate stream for a
 * whole run of blocks.
 */
#include "patch/engine/arcpack_block_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "patch/engine/byte_order.h"

namespace orvyn::patch {
namespace {

// One raw inflate stream for the blocks of one call; reset between blocks.
class RawInflater {
 public:
  RawInflater() = default;
  ~RawInflater() {
    if (m_ready)
      inflateEnd(&m_stream);
  }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Z_OK only when the stream ends exactly at the end of the input with outLength bytes.
  int InflateExactly(uint8_t* out, uint32_t outLength, const uint8_t* in, uint32_t length) {
    // The zlib state is set up for the first deflated block, so a run of stored blocks never
    // allocates it.
    if (!m_ready) {
      std::memset(&m_stream, 0, sizeof m_stream);
      // Negative window bits select raw deflate, which carries no checksum, so the lengths have to
      // be checked exactly below.
      if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
        return Z_MEM_ERROR;
      m_ready = true;
    } else if (inflateReset(&m_stream) != Z_OK) {
      return Z_STREAM_ERROR;
    }
    m_stream.next_in = const_cast<Bytef*>(in);
    m_stream.avail_in = length;
    m_stream.next_out = out;
    m_stream.avail_out = outLength;
    int result = inflate(&m_stream, Z_FINISH);
    // With all input and output given at once, Z_OK or Z_BUF_ERROR means the stream does not end
    // within these sizes, which counts as bad data.
    if (result != Z_STREAM_END)
      return result == Z_OK || result == Z_BUF_ERROR ? Z_DATA_ERROR : result;
    if (m_stream.avail_in != 0 || m_stream.avail_out != 0)
      return Z_DATA_ERROR;
    return Z_OK;
  }

 private:
  z_stream m_stream{};
  bool m_ready = false;
};

struct BlockHeader {
  uint32_t headerSize;
  uint32_t zero;
  uint32_t dataSize;
  uint32_t plainSize;
};

BlockHeader ReadBlockHeader(const uint8_t* p, int platformId) {
  return {LoadBlockField(p, platformId), LoadBlockField(p + 4, platformId),
          LoadBlockField(p + 8, platformId), LoadBlockField(p + 12, platformId)};
}

// *plainSize and *blockLength are set once the header passes, so they also hold values after
// BLOCK_NO_ROOM or BLOCK_CODEC_FAILED.
int DecodeOne(RawInflater& inflater, const uint8_t* block, uint64_t available, uint8_t* out,
              uint32_t outCapacity, int platformId, uint32_t* plainSize, uint64_t* blockLength) {
  if (available < BLOCK_HEADER_SIZE)
    return BLOCK_MALFORMED;
  BlockHeader header = ReadBlockHeader(block, platformId);
  if (header.plainSize == 0)
    return BLOCK_EMPTY;
  // Plain sizes up to 16,384 are accepted although CompressBlock makes at most 16,000. A header
  // may be longer than 16 bytes, because the data is found through its size field.
  if (header.plainSize > BLOCK_AREA_SIZE || header.headerSize < BLOCK_HEADER_SIZE ||
      header.headerSize > BLOCK_AREA_SIZE) {
    return BLOCK_MALFORMED;
  }
  // The marker 32,000 lies above the 16,384 limit, so it cannot be taken for a deflated length;
  // stored data takes its length from the plain size.
  bool stored = header.dataSize == BLOCK_STORED_MARKER;
  uint64_t dataLength = stored ? header.plainSize : header.dataSize;
  if (!stored && dataLength > BLOCK_AREA_SIZE)
    return BLOCK_MALFORMED;
  uint64_t used = uint64_t{header.headerSize} + dataLength;
  // Only header and data must be present, not the padding: with 600 bytes used and 610 available,
  // the length pads to 640 and is cut to 610, so a walk ends exactly at the end of its input.
  if (used > available)
    return BLOCK_MALFORMED;
  *plainSize = header.plainSize;
  *blockLength = std::min<uint64_t>(PadToBlockAlignment(used), available);
  if (out == nullptr)
    return BLOCK_OK;
  if (header.plainSize > outCapacity)
    return BLOCK_NO_ROOM;
  const uint8_t* data = block + header.headerSize;
  if (stored) {
    std::memcpy(out, data, header.plainSize);
    return BLOCK_OK;
  }
  int result =
      inflater.InflateExactly(out, header.plainSize, data, static_cast<uint32_t>(dataLength));
  return result == Z_OK ? BLOCK_OK : BLOCK_CODEC_FAILED;
}

}  // namespace

int DeflateRaw(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t length, int level) {
  if (level == -1)
    level = 6;
  if (level > 9 || level < 0)
    return Z_STREAM_ERROR;
  z_stream stream{};
  int result = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (result != Z_OK)
    return result;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = length;
  stream.next_out = out;
  stream.avail_out = *outLength;
  result = deflate(&stream, Z_FINISH);
  uint32_t produced = static_cast<uint32_t>(stream.total_out);
  deflateEnd(&stream);
  // deflate returns Z_OK here when the output filled up first; CompressBlock takes the resulting
  // Z_BUF_ERROR as a sign to store the data.
  if (result != Z_STREAM_END)
    return result == Z_OK ? Z_BUF_ERROR : result;
  *outLength = produced;
  return Z_OK;
}

int DeflateRawBest(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t length) {
  return DeflateRaw(out, outLength, in, length, 9);
}

int InflateRaw(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t length) {
  z_stream stream{};
  int result = inflateInit2(&stream, -MAX_WBITS);
  if (result != Z_OK)
    return result;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = length;
  stream.next_out = out;
  stream.avail_out = *outLength;
  result = inflate(&stream, Z_FINISH);
  uint32_t produced = static_cast<uint32_t>(stream.total_out);
  bool allInput = stream.avail_in == 0;
  inflateEnd(&stream);
  // With the input used up, the stream was cut short, which is bad data; with input left over,
  // Z_BUF_ERROR stays and means the room was too small.
  if (result == Z_NEED_DICT || (result == Z_BUF_ERROR && allInput))
    return Z_DATA_ERROR;
  if (result != Z_STREAM_END)
    return result;
  *outLength = produced;
  return Z_OK;
}

int CompressBlock(const uint8_t* plain, uint32_t length, uint8_t* out, uint32_t* capacity,
                  int platformId) {
  if (length > BLOCK_MAX_PLAIN)
    return BLOCK_TOO_LARGE;
  if (*capacity < BLOCK_HEADER_SIZE)
    return BLOCK_NO_ROOM;
  uint8_t area[BLOCK_MAX_PLAIN];
  uint32_t compressed = sizeof area;
  int result = DeflateRawBest(area, &compressed, plain, length);
  // Also covers data whose deflated form overruns the area. A length of 0 always ends up stored
  // with plain size 0, which DecodeOne reports as BLOCK_EMPTY.
  bool stored = result == Z_BUF_ERROR || (result == Z_OK && compressed >= length);
  if (!stored && result != Z_OK)
    return BLOCK_CODEC_FAILED;
  uint32_t dataLength = stored ? length : compressed;
  uint64_t blockLength = uint64_t{BLOCK_HEADER_SIZE} + dataLength;
  // 600 deflated bytes make 616 with the header and 640 padded; the capacity must cover the
  // padding too.
  uint64_t padded = PadToBlockAlignment(blockLength);
  if (padded > *capacity)
    return BLOCK_NO_ROOM;
  if (length > 0)
    std::memcpy(out + BLOCK_HEADER_SIZE, stored ? plain : area, dataLength);
  // CompressBlocks reuses one scratch area, so old bytes would otherwise reach the output.
  std::memset(out + blockLength, 0, padded - blockLength);
  StoreBlockField(out, BLOCK_HEADER_SIZE, platformId);
  StoreBlockField(out + 4, 0, platformId);
  StoreBlockField(out + 8, stored ? BLOCK_STORED_MARKER : compressed, platformId);
  StoreBlockField(out + 12, length, platformId);
  *capacity = static_cast<uint32_t>(padded);
  return BLOCK_OK;
}

int CompressBlocks(const uint8_t* plain, uint64_t length, uint8_t* out, uint64_t* outLength,
                   int platformId) {
  uint8_t scratch[BLOCK_AREA_SIZE];
  uint64_t written = 0;
  if (out == nullptr) {
    *outLength = 0;
  } else {
    std::memset(out, 0, *outLength);
  }
  for (uint64_t offset = 0; offset < length; offset += BLOCK_MAX_PLAIN) {
    // 40,000 bytes become pieces of 16,000, 16,000 and 8,000; a length of 0 makes no block at all.
    uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(BLOCK_MAX_PLAIN, length - offset));
    uint32_t capacity = BLOCK_AREA_SIZE;
    int result = CompressBlock(plain + offset, piece, scratch, &capacity, platformId);
    if (result != BLOCK_OK)
      return result;
    if (out == nullptr) {
      *outLength += capacity;
    } else {
      if (written + capacity > *outLength)
        return BLOCK_NO_ROOM;
      std::memcpy(out + written, scratch, capacity);
      written += capacity;
    }
  }
  return BLOCK_OK;
}

class BlockDecoder::Inflater : public RawInflater {};

BlockDecoder::BlockDecoder() : m_inflater(std::make_unique<Inflater>()) {}

// Placed after Inflater because unique_ptr needs the complete type to delete it.
BlockDecoder::~BlockDecoder() = default;

int BlockDecoder::Next(const uint8_t* block, uint64_t available, uint8_t* out, uint32_t outCapacity,
                       int platformId, uint32_t* plainSize, uint64_t* blockLength) {
  return DecodeOne(*m_inflater, block, available, out, outCapacity, platformId, plainSize,
                   blockLength);
}

int DecompressBlock(const uint8_t* block, uint64_t available, uint8_t* out, uint32_t outCapacity,
                    int platformId, uint32_t* plainSize, uint64_t* blockLength) {
  RawInflater inflater;
  return DecodeOne(inflater, block, available, out, outCapacity, platformId, plainSize,
                   blockLength);
}

// On failure *outLength holds the plain bytes of the blocks before the bad one.
int DecompressBlocks(uint8_t* out, uint64_t outCapacity, uint64_t* outLength, const uint8_t* blocks,
                     uint64_t byteCount, int platformId) {
  if (out != nullptr)
    std::memset(out, 0, outCapacity);
  *outLength = 0;
  RawInflater inflater;
  uint64_t consumed = 0;
  while (consumed < byteCount) {
    uint32_t plainSize = 0;
    uint64_t blockLength = 0;
    uint8_t* target = out == nullptr ? nullptr : out + *outLength;
    uint64_t room = out == nullptr ? 0 : outCapacity - *outLength;
    int result = DecodeOne(inflater, blocks + consumed, byteCount - consumed, target,
                           static_cast<uint32_t>(std::min<uint64_t>(room, UINT32_MAX)), platformId,
                           &plainSize, &blockLength);
    if (result != BLOCK_OK)
      return result;
    *outLength += plainSize;
    // A decoded block is at least 16 bytes long and no longer than the bytes left, so the loop
    // moves on each time and cannot overshoot.
    consumed += blockLength;
  }
  return BLOCK_OK;
}

namespace {

// Reversing is its own inverse, so the same call turns a header either way; platforms other than 1
// are left as they are.
void SwapFields(uint8_t* header, int fieldCount, int platformId) {
  if (platformId != 1)
    return;
  for (int i = 0; i < fieldCount * 4; i += 4)
    std::reverse(header + i, header + i + 4);
}

}  // namespace

void SwapBlockHeader(uint8_t header[16], int platformId) {
  SwapFields(header, 4, platformId);
}

void SwapEmptyBlockHeader(uint8_t header[20], int platformId) {
  SwapFields(header, 5, platformId);
}

}  // namespace orvyn::patch
