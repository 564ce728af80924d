/*
 * Checks the CRC-32 hasher and the Blowfish cipher against known answers and against simpler ways
 * to the same result. The CRC tests feed one message in different pieces, compare long runs with a
 * bit-by-bit reference, and join two separately computed values. The Blowfish tests use published
 * vectors, round trips over several key lengths, and buffers that do not end on a block. The
 * random data comes from fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/codec/blowfish_context.h"
#include "foundation/codec/crc32_hasher.h"

namespace orvyn::foundation {
namespace {

TEST(Crc32Hasher, StandardCheckValueWholeAndInPieces) {
  const std::string message = "123456789";
  struct Case {
    std::vector<size_t> pieces;
  };
  // Each row adds up to the nine bytes of the message. The empty piece in the third row must leave
  // the running value as it was.
  const Case cases[] = {{{9}}, {{1, 8}}, {{4, 0, 5}}, {{1, 1, 1, 1, 1, 1, 1, 1, 1}}, {{8, 1}}};
  for (const Case& c : cases) {
    Crc32Hasher hasher;
    size_t offset = 0;
    uint32_t last = 0;
    for (size_t piece : c.pieces) {
      last = hasher.Update(message.data() + offset, static_cast<uint32_t>(piece));
      offset += piece;
    }
    EXPECT_EQ(last, 0xCBF43926u);
    EXPECT_EQ(hasher.GetValue(), 0xCBF43926u);
  }
  EXPECT_EQ(Crc32Hasher(message.data(), 9).GetValue(), 0xCBF43926u);
  // Null data gives 0 whatever length comes with it.
  EXPECT_EQ(Crc32Hasher(nullptr, 9).GetValue(), 0u);
}

TEST(Crc32Hasher, ResetAndNullStartAgainFromZero) {
  Crc32Hasher hasher("xyz", 3);
  // Reset would prove nothing if the value were already zero.
  ASSERT_NE(hasher.GetValue(), 0u);
  hasher.Reset();
  EXPECT_EQ(hasher.Update("123456789", 9), 0xCBF43926u);
  // A null update throws away the running value instead of leaving it alone, and the hasher can be
  // used again straight after.
  EXPECT_EQ(hasher.Update(nullptr, 4), 0u);
  EXPECT_EQ(hasher.GetValue(), 0u);
  EXPECT_EQ(hasher.Update("123456789", 9), 0xCBF43926u);
}

// One bit at a time, straight from the polynomial.
uint32_t BitwiseCrc32(uint32_t crc, const uint8_t* bytes, size_t length) {
  // Inverting on entry and again on exit lets a finished CRC be passed back in: the two inversions
  // cancel, and the next bytes continue the same run.
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only when a 1 is shifted out.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

TEST(Crc32Hasher, LongRunsAtEveryAlignmentAndLengthMatchThePolynomial) {
  std::vector<uint8_t> bytes(70000);
  std::mt19937 random(7);
  for (uint8_t& byte : bytes)
    byte = static_cast<uint8_t>(random());
  // Lengths about the 16- and 64-byte steps of the fast path, from every start within 16 bytes,
  // continued from a running value as the patch reader continues it.
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 300; ++length)
    lengths.push_back(length);
  // The longest run still fits from the last start: 15 + 69983 = 69998 of the 70000 bytes.
  for (size_t length : {1023u, 1024u, 1025u, 4095u, 65536u, 69983u})
    lengths.push_back(length);
  for (size_t start = 0; start < 16; ++start) {
    for (size_t length : lengths) {
      SCOPED_TRACE(::testing::Message() << "start " << start << " length " << length);
      Crc32Hasher hasher("seed", 4);
      // Taken before Update changes it, since the reference has to continue from the same value.
      const uint32_t before = hasher.GetValue();
      ASSERT_EQ(hasher.Update(bytes.data() + start, static_cast<uint32_t>(length)),
                BitwiseCrc32(before, bytes.data() + start, length));
    }
  }
}

TEST(Crc32Hasher, JoiningTheCrcOfTheFollowingBytesEqualsFeedingThem) {
  std::vector<uint8_t> bytes(70000);
  std::mt19937 random(11);
  for (uint8_t& byte : bytes)
    byte = static_cast<uint8_t>(random());
  struct Case {
    size_t fed;
    size_t joined;
  };
  // No pair adds up to more than the 70000 bytes. Either side may be empty, and joining nothing
  // must keep the value.
  const Case cases[] = {{0, 0},     {0, 1},         {1, 0},     {5, 16384},
                        {0, 16384}, {16383, 16385}, {3, 69997}, {40000, 30000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fed " << c.fed << " joined " << c.joined);
    Crc32Hasher whole("seed", 4);
    whole.Update(bytes.data(), static_cast<uint32_t>(c.fed + c.joined));
    Crc32Hasher joined("seed", 4);
    joined.Update(bytes.data(), static_cast<uint32_t>(c.fed));
    // Computed by a fresh hasher that knows nothing of the seed or the bytes before it, as if
    // another worker had done that part.
    const uint32_t following =
        Crc32Hasher(bytes.data() + c.fed, static_cast<uint32_t>(c.joined)).GetValue();
    // Join needs the length as well as the CRC, because the earlier value has to be advanced past
    // that many bytes before the two combine.
    EXPECT_EQ(joined.Join(following, static_cast<uint32_t>(c.joined)), whole.GetValue());
    // Join must store the joined value, not just return it.
    EXPECT_EQ(joined.GetValue(), whole.GetValue());
  }
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Two digits make a byte, so "F0" gives the single byte 0xF0; an odd digit at the end is
  // dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Published vectors have big-endian halves; ours are little-endian.
std::vector<uint8_t> SwapHalves(std::vector<uint8_t> block) {
  // 01 23 45 67 89 AB CD EF becomes 67 45 23 01 EF CD AB 89. The block must hold at least eight
  // bytes.
  std::reverse(block.begin(), block.begin() + 4);
  std::reverse(block.begin() + 4, block.begin() + 8);
  return block;
}

TEST(BlowfishContext, PublishedVectorsWithReversedHalves) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      // Keys of one and eight bytes, used cyclically.
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<uint8_t> key = FromHex(c.key);
    const std::vector<uint8_t> plain = SwapHalves(FromHex(c.plain));
    const std::vector<uint8_t> cipher = SwapHalves(FromHex(c.cipher));
    BlowfishContext context;
    BlowfishContext::Init(&context, key.data(), key.size());
    std::vector<uint8_t> out(8);
    BlowfishContext::EncryptBlocks(&context, plain.data(), out.data(), 8);
    EXPECT_EQ(out, cipher);
    // Decrypts in place, so the output may be the same buffer as the input.
    BlowfishContext::DecryptBlocks(&context, out.data(), out.data(), 8);
    EXPECT_EQ(out, plain);
  }
}

TEST(BlowfishContext, DecryptUndoesEncryptForAnyKeyLength) {
  std::mt19937 random(99);
  // Eight whole blocks, so no tail is passed through unencrypted.
  std::vector<uint8_t> message(64);
  for (uint8_t& byte : message) {
    byte = static_cast<uint8_t>(random());
  }
  // 72 bytes is as much key as Blowfish's eighteen 32-bit subkeys can take in; shorter keys repeat
  // to fill them.
  for (size_t key_length : {1u, 3u, 5u, 8u, 16u, 56u, 72u}) {
    std::vector<uint8_t> key(key_length);
    for (uint8_t& byte : key) {
      byte = static_cast<uint8_t>(random());
    }
    BlowfishContext context;
    BlowfishContext::Init(&context, key.data(), key.size());
    std::vector<uint8_t> buffer = message;
    BlowfishContext::EncryptBlocks(&context, buffer.data(), buffer.data(), buffer.size());
    // Without this, two calls that did nothing would pass the round trip.
    EXPECT_NE(buffer, message);
    BlowfishContext::DecryptBlocks(&context, buffer.data(), buffer.data(), buffer.size());
    EXPECT_EQ(buffer, message) << key_length;
  }
}

TEST(BlowfishContext, TailShorterThanABlockIsCopiedUnchanged) {
  const uint8_t key[] = {'k', 'e', 'y'};
  BlowfishContext context;
  BlowfishContext::Init(&context, key, sizeof key);
  // Thirteen bytes are one block and a tail of five.
  const std::array<uint8_t, 13> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

  // The first block encrypted alone is the reference: a tail after it must not change its result.
  std::array<uint8_t, 8> first_block{};
  BlowfishContext::EncryptBlocks(&context, source.data(), first_block.data(), 8);

  // Starts zeroed, so the nonzero tail can match the source only if it was really copied.
  std::array<uint8_t, 13> copied{};
  BlowfishContext::EncryptBlocks(&context, source.data(), copied.data(), copied.size());
  std::array<uint8_t, 13> in_place = source;
  BlowfishContext::EncryptBlocks(&context, in_place.data(), in_place.data(), in_place.size());
  for (const auto& out : {copied, in_place}) {
    EXPECT_EQ(0, std::memcmp(out.data(), first_block.data(), 8));
    EXPECT_EQ(0, std::memcmp(out.data() + 8, source.data() + 8, 5));
  }

  // With less than one block there is nothing to decrypt, and the buffer must come back as it was.
  std::array<uint8_t, 5> short_only = {9, 8, 7, 6, 5};
  const auto before = short_only;
  BlowfishContext::DecryptBlocks(&context, short_only.data(), short_only.data(), short_only.size());
  EXPECT_EQ(short_only, before);
}

}  // namespace
}  // namespace orvyn::foundation
