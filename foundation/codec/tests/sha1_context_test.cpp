#include "foundation/codec/sha1_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "foundation/codec/sha1_compress.h"
#include "platform/threads/native_thread.h"

namespace orvyn::foundation {
namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

std::string DigestOf(const std::string& message, const std::vector<size_t>& pieces = {}) {
  Sha1Context context;
  context.Reset();
  size_t offset = 0;
  for (size_t i = 0; offset < message.size(); ++i) {
    const size_t piece = pieces.empty() ? message.size() : pieces[i % pieces.size()];
    const size_t take = std::min(piece, message.size() - offset);
    EXPECT_EQ(context.Input(message.data() + offset, static_cast<uint32_t>(take)), SHA1_SUCCESS);
    offset += take;
  }
  uint8_t digest[kSha1DigestSize];
  EXPECT_EQ(context.Result(digest), SHA1_SUCCESS);
  return Hex(digest, sizeof digest);
}

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

struct Vector {
  const char* label;
  std::string message;
  const char* digest;
};

const std::vector<Vector>& Vectors() {
  static const std::vector<Vector> vectors = {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"55 bytes pad in one block", std::string(55, 'a'),
       "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {"56 bytes need a second block", std::string(56, 'a'),
       "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {"63 bytes", std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {"64 bytes", std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {"119 bytes", std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
      {"120 bytes", std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
      {"ten times 64 bytes",
       Repeat("0123456701234567012345670123456701234567012345670123456701234567", 10),
       "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
      {"a million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  return vectors;
}

TEST(Sha1Context, PublishedDigestsWholeAndInOddPieces) {
  const std::vector<std::vector<size_t>> feeds = {
      {}, {1}, {7, 63, 64, 65, 1000, 4097}, {3, 61}, {55, 9, 128}};
  for (const Vector& v : Vectors()) {
    for (const std::vector<size_t>& feed : feeds) {
      if (feed.size() == 1 && v.message.size() > 100000) {
        continue;  // byte by byte is covered by the shorter messages
      }
      EXPECT_EQ(DigestOf(v.message, feed), v.digest)
          << v.label << ", " << feed.size() << " piece sizes";
    }
  }
}

TEST(Sha1Context, ResultIsStableAndLateInputIsAStateError) {
  Sha1Context context;
  context.Reset();
  ASSERT_EQ(context.Input("abc", 3), SHA1_SUCCESS);
  uint8_t first[kSha1DigestSize];
  uint8_t second[kSha1DigestSize];
  ASSERT_EQ(context.Result(first), SHA1_SUCCESS);
  ASSERT_EQ(context.Result(second), SHA1_SUCCESS);
  EXPECT_EQ(Hex(first, 20), Hex(second, 20));

  EXPECT_EQ(context.Input(nullptr, 0), SHA1_SUCCESS) << "empty input is never looked at";
  EXPECT_EQ(context.Input("d", 1), SHA1_STATE_ERROR);
  EXPECT_EQ(context.Result(second), SHA1_STATE_ERROR) << "the error sticks";
  EXPECT_EQ(context.Input("d", 1), SHA1_STATE_ERROR);

  context.Reset();
  ASSERT_EQ(context.Input("abc", 3), SHA1_SUCCESS);
  ASSERT_EQ(context.Result(second), SHA1_SUCCESS);
  EXPECT_EQ(Hex(second, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1Context, NullArguments) {
  Sha1Context context;
  context.Reset();
  EXPECT_EQ(context.Input(nullptr, 0), SHA1_SUCCESS);
  EXPECT_EQ(context.Input(nullptr, 1), SHA1_NULL);
  EXPECT_EQ(context.Result(nullptr), SHA1_NULL);
  uint8_t digest[kSha1DigestSize];
  EXPECT_EQ(context.Result(digest), SHA1_SUCCESS) << "a null argument does not corrupt";
  EXPECT_EQ(Hex(digest, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// A bit count that passes 2^64 takes the byte that reaches it, skips the rest, and leaves the
// context answering 1 until it is reset.
TEST(Sha1Context, BitCountOverflowSticks) {
  Sha1Context context;
  context.Reset();
  context.length_high = 0xFFFFFFFFu;
  context.length_low = 0xFFFFFFF0u;  // two bytes short of 2^64 bits
  EXPECT_EQ(context.Input("abcde", 5), SHA1_SUCCESS);
  EXPECT_EQ(context.corrupted, SHA1_NULL);
  EXPECT_EQ(context.block_index, 2);
  EXPECT_EQ(context.length_high, 0u);
  EXPECT_EQ(context.length_low, 0u);
  EXPECT_EQ(context.Input("f", 1), SHA1_NULL);
  uint8_t digest[kSha1DigestSize];
  EXPECT_EQ(context.Result(digest), SHA1_NULL);
  context.Reset();
  EXPECT_EQ(context.Input("f", 1), SHA1_SUCCESS);
}

std::string DigestThrough(sha1_detail::CompressFunction compress, const uint8_t* data, size_t size,
                          const std::vector<size_t>& pieces = {}) {
  Sha1Context context;
  context.Reset();
  size_t offset = 0;
  for (size_t i = 0; offset < size; ++i) {
    const size_t piece = pieces.empty() ? size : pieces[i % pieces.size()];
    const size_t take = std::min(piece, size - offset);
    EXPECT_EQ(
        sha1_detail::InputThrough(context, compress, data + offset, static_cast<uint32_t>(take)),
        SHA1_SUCCESS);
    offset += take;
  }
  uint8_t digest[kSha1DigestSize];
  EXPECT_EQ(sha1_detail::ResultThrough(context, compress, digest), SHA1_SUCCESS);
  return Hex(digest, sizeof digest);
}

std::string PathName(const testing::TestParamInfo<size_t>& info) {
  std::string name = sha1_detail::CompressPaths()[info.param].name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// Every compression path of the build, each against the published digests and against the
// portable rounds; a path this processor lacks is skipped under its own name.
class Sha1Path : public testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    const sha1_detail::CompressPath& path = sha1_detail::CompressPaths()[GetParam()];
    if (path.compress == nullptr) {
      GTEST_SKIP() << "this processor lacks the " << path.name << " path";
    }
    compress_ = path.compress;
  }

  sha1_detail::CompressFunction compress_ = nullptr;
};

// The paths besides the portable one, which is their reference.
class Sha1FasterPath : public Sha1Path {};

TEST_P(Sha1Path, PublishedDigestsWholeAndInPieces) {
  const std::vector<std::vector<size_t>> feeds = {{}, {7, 63, 64, 65, 1000, 4097}, {128, 192}};
  for (const Vector& v : Vectors()) {
    for (const std::vector<size_t>& feed : feeds) {
      EXPECT_EQ(DigestThrough(compress_, reinterpret_cast<const uint8_t*>(v.message.data()),
                              v.message.size(), feed),
                v.digest)
          << v.label << ", " << feed.size() << " piece sizes";
    }
  }
}

// A call for no blocks touches neither the blocks nor the state, as the portable rounds do: the
// vector paths work out a schedule ahead of the rounds, which must not start before there is one.
TEST_P(Sha1Path, NoBlocksReadsNothing) {
  uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  const std::vector<uint32_t> before(state, state + 5);
  compress_(state, nullptr, 0);
  EXPECT_EQ(std::vector<uint32_t>(state, state + 5), before);
}

// Lengths from nothing to several blocks (so one call compresses any number of whole blocks,
// odd or even), at every offset from a 64-byte boundary, each message ending where its allocation
// ends so that a sanitizer sees any read past it.
TEST_P(Sha1FasterPath, MatchesPortableOverRandomLengthsAndAlignments) {
  struct AlignedDelete {
    void operator()(uint8_t* bytes) const { ::operator delete[](bytes, std::align_val_t{64}); }
  };
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<size_t> length_of(0, 64 * 11);
  for (size_t offset = 0; offset < 64; ++offset) {
    for (int i = 0; i < 24; ++i) {
      const size_t length = i == 0 ? offset : length_of(random);
      const std::unique_ptr<uint8_t[], AlignedDelete> buffer(
          static_cast<uint8_t*>(::operator new[](offset + length, std::align_val_t{64})));
      uint8_t* const start = buffer.get() + offset;
      for (size_t j = 0; j < length; ++j) {
        start[j] = static_cast<uint8_t>(random());
      }
      ASSERT_EQ(DigestThrough(compress_, start, length),
                DigestThrough(sha1_detail::CompressPortable, start, length))
          << length << " bytes at offset " << offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, Sha1Path,
                         testing::Range<size_t>(0, sha1_detail::CompressPaths().size()), PathName);
INSTANTIATE_TEST_SUITE_P(EveryPath, Sha1FasterPath,
                         testing::Range<size_t>(1, sha1_detail::CompressPaths().size()), PathName);

// A forced path is taken only when the processor has it; otherwise the best it has is, with a
// note saying what was asked and what answered.
TEST(Sha1Compress, ForcingAPath) {
  const auto fake = [](uint32_t*, const uint8_t*, size_t) {};
  const std::vector<sha1_detail::CompressPath> paths = {
      {"portable", sha1_detail::CompressPortable}, {"wide", fake}, {"widest", nullptr}};
  struct Case {
    const char* forced;
    const char* taken;
    const char* note;  // a part of it
  } const cases[] = {
      {nullptr, "wide", ""},
      {"", "wide", ""},
      {"portable", "portable", "forced by ORVYN_SHA1_PATH=portable"},
      {"wide", "wide", "forced by ORVYN_SHA1_PATH=wide"},
      {"widest", "wide", "ORVYN_SHA1_PATH=widest: this processor lacks that path; its best, wide,"},
      {"Wide", "wide",
       "ORVYN_SHA1_PATH=Wide: no such path (this build has portable, wide, widest)"},
  };
  for (const Case& c : cases) {
    const sha1_detail::PathChoice choice = sha1_detail::ChoosePath(paths, c.forced);
    const std::string forced = c.forced ? c.forced : "(unset)";
    EXPECT_STREQ(choice.path->name, c.taken) << forced;
    EXPECT_NE(choice.note.find(c.note), std::string::npos) << forced << ": " << choice.note;
    if (*c.note == '\0') {
      EXPECT_EQ(choice.note, "") << forced;
    }
  }
}

// The programs hash on threads of their own, whose stacks a 32-bit Windows system aligns to four
// bytes only: the digest must come out there as on the test's own thread.
TEST(Sha1Context, DigestsOnAThreadOfTheProgramsOwn) {
  struct Work {
    std::string digest;
  } work;
  std::unique_ptr<platform::NativeThread> thread = platform::NativeThread::CreateSuspended(
      0,
      [](void* argument) { static_cast<Work*>(argument)->digest = DigestOf(Repeat("abc", 1000)); },
      &work, "sha1-test");
  ASSERT_NE(thread, nullptr);
  thread->Resume();
  thread.reset();
  EXPECT_EQ(work.digest, DigestOf(Repeat("abc", 1000)));
  EXPECT_EQ(work.digest.size(), 2 * kSha1DigestSize);
}

}  // namespace
}  // namespace orvyn::foundation
