/*
 * Checks the block codec in both directions: whole contents split into blocks, single blocks with
 * their exact header bytes, the raw deflate layer below, and the header byte swaps. Two helpers
 * wrap the multi-block calls, which are made twice, first for the length and then for the bytes.
 * The inputs are either one repeated byte, which shrinks, or a seeded pattern, which does not, so
 * a test can choose between compressed and stored blocks. Malformed input is made by changing
 * sound blocks in one place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/tests/engine_test_support.h"

namespace orvyn::patch {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::Pattern;

// The call with a null output only reports the length, which then sizes the buffer for the call
// that writes.
Bytes Encode(const Bytes& plain, int platformId) {
  uint64_t length = 0;
  EXPECT_EQ(CompressBlocks(plain.data(), plain.size(), nullptr, &length, platformId), BLOCK_OK);
  Bytes out(length);
  EXPECT_EQ(CompressBlocks(plain.data(), plain.size(), out.data(), &length, platformId), BLOCK_OK);
  return out;
}

// Sizes the output first, as Encode does. When sizing fails, its code is what the caller sees and
// the content is empty; otherwise the code of the second call replaces it.
Bytes Decode(const Bytes& blocks, int platformId, int* result) {
  uint64_t length = 0;
  *result = DecompressBlocks(nullptr, 0, &length, blocks.data(), blocks.size(), platformId);
  if (*result != BLOCK_OK)
    return {};
  Bytes out(length);
  *result =
      DecompressBlocks(out.data(), out.size(), &length, blocks.data(), blocks.size(), platformId);
  return out;
}

TEST(ArcPackCodec, RoundTripsAcrossSizesAndPlatforms) {
  struct Case {
    size_t length;
    bool random;
    int platformId;
    size_t blocks;
  };
  // A block holds up to 16000 plain bytes, so 16000 needs one block and 16001 two; 100000 / 16000
  // = 6.25 gives seven.
  const Case cases[] = {{1, false, -1, 1},    {16000, false, 0, 1}, {16001, true, 0, 2},
                        {32001, false, 1, 3}, {100000, true, 2, 7}, {48000, true, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes plain = c.random ? Pattern(c.length, 7) : Bytes(c.length, 'a');
    Bytes blocks = Encode(plain, c.platformId);
    EXPECT_EQ(blocks.size() % 128, 0u);
    int result = -1;
    EXPECT_EQ(Decode(blocks, c.platformId, &result), plain);
    EXPECT_EQ(result, BLOCK_OK);
    // Count the blocks by walking their headers.
    size_t count = 0;
    for (size_t offset = 0; offset < blocks.size(); ++count) {
      uint32_t dataSize = LoadBlockField(blocks.data() + offset + 8, c.platformId);
      uint32_t plainSize = LoadBlockField(blocks.data() + offset + 12, c.platformId);
      // A stored block has the marker in place of its data size, so its length is the plain size.
      // Taking the marker as a length would send the walk to a wrong offset.
      uint32_t dataLength = dataSize == BLOCK_STORED_MARKER ? plainSize : dataSize;
      offset += PadToBlockAlignment(16 + dataLength);
    }
    EXPECT_EQ(count, c.blocks);
  }
}

TEST(ArcPackCodec, StoresDataThatDoesNotShrinkWithExactHeaderBytes) {
  Bytes plain = Pattern(100, 3);
  uint8_t block[BLOCK_AREA_SIZE];
  uint32_t capacity = sizeof block;
  ASSERT_EQ(CompressBlock(plain.data(), plain.size(), block, &capacity, 0), BLOCK_OK);
  EXPECT_EQ(capacity, 128u);
  // The field at 8 holds the stored marker, 0x7d00, and the field at 12 the plain size, 0x64 =
  // 100. Header and data take 16 + 100 = 116 bytes, so 12 zeros pad the block to 128.
  EXPECT_EQ(Bytes(block, block + 16), FromHex("10000000 00000000 007d0000 64000000"));
  EXPECT_EQ(Bytes(block + 16, block + 116), plain);
  EXPECT_EQ(Bytes(block + 116, block + 128), Bytes(12, 0));

  capacity = sizeof block;
  ASSERT_EQ(CompressBlock(plain.data(), plain.size(), block, &capacity, 1), BLOCK_OK);
  // For platform 1 the same four fields are big-endian.
  EXPECT_EQ(Bytes(block, block + 16), FromHex("00000010 00000000 00007d00 00000064"));
}

TEST(ArcPackCodec, CompressRefusals) {
  Bytes plain(16001, 'x');
  uint8_t block[BLOCK_AREA_SIZE];
  uint32_t capacity = sizeof block;
  EXPECT_EQ(CompressBlock(plain.data(), 16001, block, &capacity, 0), BLOCK_TOO_LARGE);
  // One byte less than the 16-byte header needs.
  capacity = 15;
  EXPECT_EQ(CompressBlock(plain.data(), 10, block, &capacity, 0), BLOCK_NO_ROOM);
  Bytes random = Pattern(1000, 1);
  // The pattern does not shrink, so the block would need 16 + 1000 bytes, more than the 512 given.
  capacity = 512;
  EXPECT_EQ(CompressBlock(random.data(), 1000, block, &capacity, 0), BLOCK_NO_ROOM);
}

TEST(ArcPackCodec, MalformedBlocksAreRefusedWhole) {
  Bytes good = Encode(Bytes(5000, 'q'), 0);
  Bytes stored = Encode(Pattern(300, 9), 0);
  struct Case {
    const char* name;
    Bytes blocks;
    int expected;
  };
  // Takes the blocks by value, so each case spoils its own copy. Little-endian fits because both
  // inputs were encoded for platform 0.
  auto patched = [](Bytes b, size_t at, uint32_t value) {
    StoreLe32(b.data() + at, value);
    return b;
  };
  Bytes corrupt = good;
  // Byte 20 lies past the 16-byte header, so only the compressed data is damaged and the header
  // still reads well.
  corrupt[20] ^= 0xff;
  Bytes shortData = good;
  shortData.resize(20);
  // Offset 8 is the data size and offset 12 the plain size. A plain size wrong by one in either
  // direction must fail too: 5001 and 4999 for a stream of 5000.
  const Case cases[] = {
      {"plain size zero", patched(good, 12, 0), BLOCK_EMPTY},
      {"plain size above the area", patched(stored, 12, 20000), BLOCK_MALFORMED},
      {"compressed size above the area", patched(good, 8, 20000), BLOCK_MALFORMED},
      {"declared plain size larger than the stream", patched(good, 12, 5001), BLOCK_CODEC_FAILED},
      {"declared plain size smaller than the stream", patched(good, 12, 4999), BLOCK_CODEC_FAILED},
      {"stored data past the bytes given", patched(stored, 12, 1000), BLOCK_MALFORMED},
      {"corrupt stream", corrupt, BLOCK_CODEC_FAILED},
      {"header cut short", Bytes(good.begin(), good.begin() + 8), BLOCK_MALFORMED},
      {"data cut short", shortData, BLOCK_MALFORMED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int result = BLOCK_OK;
    Decode(c.blocks, 0, &result);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(ArcPackCodec, RawDeflateAndInflateResults) {
  Bytes plain(4000, 'z');
  uint8_t packed[4096];
  uint32_t packedLength = sizeof packed;
  ASSERT_EQ(DeflateRaw(packed, &packedLength, plain.data(), 4000, -1), 0);
  // A refused level must leave the buffer and its length alone, as the inflate below still uses
  // both.
  EXPECT_EQ(DeflateRaw(packed, &packedLength, plain.data(), 4000, 10), -2);
  uint8_t out[4000];
  // The output has exactly the plain length, so inflating must work with no spare room.
  uint32_t outLength = sizeof out;
  ASSERT_EQ(InflateRaw(out, &outLength, packed, packedLength), 0);
  EXPECT_EQ(outLength, 4000u);
  EXPECT_EQ(Bytes(out, out + 4000), plain);
  uint32_t tooSmall = 10;
  uint8_t tiny[10];
  EXPECT_EQ(DeflateRaw(tiny, &tooSmall, Pattern(1000, 2).data(), 1000, 9), -5);
}

// The input is 20 bytes long, five fields. The block header swap may touch only the first four, so
// its last field must stay as it was, while the empty block header swap covers all five.
TEST(ArcPackCodec, HeaderSwapsReverseEachFieldOnlyForPlatformOne) {
  const Bytes header = FromHex("00010203 04050607 08090a0b 0c0d0e0f 10111213");
  const Bytes swapped = FromHex("03020100 07060504 0b0a0908 0f0e0d0c 13121110");
  struct Case {
    int platformId;
    bool reversed;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platformId);
    Bytes block = header;
    SwapBlockHeader(block.data(), c.platformId);
    Bytes expected = header;
    if (c.reversed)
      std::copy(swapped.begin(), swapped.begin() + 16, expected.begin());
    EXPECT_EQ(block, expected);
    Bytes empty = header;
    SwapEmptyBlockHeader(empty.data(), c.platformId);
    EXPECT_EQ(empty, c.reversed ? swapped : header);
  }
}

}  // namespace
}  // namespace orvyn::patch
