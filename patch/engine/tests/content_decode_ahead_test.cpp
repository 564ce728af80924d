/*
 * Checks that decoding patch content ahead on helper threads changes nothing but the timing. The
 * first test installs the same patch with and without helpers and compares all that is left
 * behind, for sound and for spoiled patches. The other two drive the decoder directly: Begin names
 * the patch, Add offers a content by offset and length, Take hands over its plain bytes, and LetGo
 * ends the walk. They check how much may be held at once, that plain bytes in use are not
 * overwritten, and how often the patch is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_applier.h"
#include "testsupport/utf8_path.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::testing::FsOp;
using testing::Bytes;
using testing::Pattern;
using testing::TempDir;
using tools::ZiPatchBuilder;

// Makes text that compresses well, as it repeats five words in a seeded order. The last word is
// cut so that the length is exact, and the same seed gives the same bytes.
Bytes Text(size_t length, uint32_t seed) {
  static const char* const kWords[] = {"tide ", "reef ", "gull ", "lantern ", "\n"};
  Bytes out;
  uint32_t x = seed;
  while (out.size() < length) {
    x = x * 1103515245u + 12345u;
    const char* word = kWords[(x >> 16) % 5];
    out.insert(out.end(), word, word + std::strlen(word));
  }
  out.resize(length);
  return out;
}

// Asks for the length with a null output first, then fills a buffer of that size.
Bytes Encoded(const Bytes& plain, int platformId) {
  uint64_t length = 0;
  EXPECT_EQ(CompressBlocks(plain.data(), plain.size(), nullptr, &length, platformId), BLOCK_OK);
  Bytes blocks(length);
  EXPECT_EQ(CompressBlocks(plain.data(), plain.size(), blocks.data(), &length, platformId),
            BLOCK_OK);
  return blocks;
}

// What an install leaves: the result, the codes, every file of the game folder and every
// progress report.
struct Install {
  bool result = false;
  std::vector<int> codes;
  std::map<std::string, Bytes> files;
  std::vector<uint64_t> progress;

  // Compares all four members, so a different progress report alone makes two installs unequal.
  bool operator==(const Install&) const = default;
};

// Each run gets its own temporary folder, and the patch lies outside the game folder so that it is
// not listed among the installed files.
Install RunInstall(const Bytes& patch, unsigned helpers, int mode) {
  Install install;
  TempDir dir;
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
  testing::WriteBytes(dir.Native("downloads/p.patch"), patch);
  ZiPatchApplier applier(dir.Path("downloads/p.patch"), dir.Path("game"));
  applier.SetDecodeHelpers(helpers);
  applier.Reader().OnProgress = [&](const ProgressPair& pair) {
    install.progress.push_back(pair.done);
    return 0;
  };
  install.result = applier.Apply(mode, nullptr);
  foundation::ErrorCodeList list;
  ecs::CopyToList(list);
  install.codes.assign(list.begin(), list.end());
  // The codes are cleared after they are copied, so the next run does not report them again.
  ecs::Clear();
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(testsupport::Utf8Path(dir.Native("game")))) {
    if (entry.is_regular_file())
      install.files[testsupport::Utf8Text(entry.path()).substr(dir.Native("game").size())] =
          testing::ReadBytes(testsupport::Utf8Text(entry.path()));
  }
  return install;
}

// Adds of text and of random bytes for the platform (a target command first unless -1), in
// pieces at rising offsets and into other files between them, a delete and a folder on the way,
// more content than the helpers may hold at once, and content longer than an add keeps in memory.
ZiPatchBuilder Adds(int platformId, std::function<void(ZiPatchBuilder&)> middle) {
  ZiPatchBuilder b;
  b.Header(3, 0, 0);
  if (platformId != -1)
    b.Target(static_cast<int16_t>(platformId), 0);
  // Six pieces of 70000 bytes, each starting where the last one ended, make one file of 420000
  // bytes.
  for (uint32_t i = 0; i < 6; ++i)
    b.FileAdd("text/a.txt", i * 70000, Text(70000, i), platformId);
  b.FileAdd("random/b.bin", 0, Pattern(300000, 9), platformId).FileMakeFolder("made");
  // Ten pieces of 1 MiB, at i << 20, of bytes that do not shrink.
  for (uint32_t i = 0; i < 10; ++i)
    b.FileAdd("random/g.bin", i << 20, Pattern(1 << 20, 40 + i), platformId);
  // The case's own commands stand between other adds, so when they fail or change the platform,
  // commands are still to come and contents after them may already have been decoded.
  middle(b);
  b.FileAdd("text/c.txt", 0, Text(5u << 20, 10), platformId).FileDelete("random/b.bin");
  for (uint32_t i = 0; i < 4; ++i)
    b.FileAdd("text/d.txt", i * 1000, Text(1000, 20 + i), platformId);
  b.Eof();
  return b;
}

TEST(ContentDecodeAhead, InstallsAndFailsAsTheWalkAlone) {
  struct Case {
    const char* name;
    int platformId;
    std::function<void(ZiPatchBuilder&)> middle;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"sound", 1, [](ZiPatchBuilder&) {}, [](Bytes&) {}},
      {"content that does not decode", 1,
       [](ZiPatchBuilder& b) {
         // The changed byte lies 40 bytes past the first block's 16-byte header, so the header
         // still reads well and only decoding can notice it.
         Bytes blocks = Encoded(Text(40000, 30), 1);
         blocks[16 + 40] ^= 0xff;
         b.FileAddBlocks("text/bad.txt", 0, blocks);
       },
       [](Bytes&) {}},
      {"a chunk damaged after its content was decoded", 1,
       [](ZiPatchBuilder& b) { b.FileAdd("text/e.txt", 0, Text(50000, 31), 1); },
       [](Bytes& patch) { patch[patch.size() / 2] ^= 0x01; }},
      {"content seen before a target command changed the platform", -1,
       [](ZiPatchBuilder& b) { b.Target(1, 0).FileAdd("text/f.txt", 0, Text(30000, 32), -1); },
       [](Bytes&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes patch = Adds(c.platformId, c.middle).Build();
    c.spoil(patch);
    for (int mode : {0, 1}) {
      SCOPED_TRACE(mode);
      // The run without helpers is the measure. No fixed outcome is expected of a spoiled patch,
      // only the same result, codes, files and progress from three helpers.
      const Install alone = RunInstall(patch, 0, mode);
      EXPECT_EQ(RunInstall(patch, 3, mode), alone);
    }
  }
}

TEST(ContentDecodeAhead, HoldsNoMoreThanItsShareAndNeverWritesOverPlainBytesInUse) {
  TempDir dir;
  // Five contents of 1.5 MiB stored blocks: with their plain bytes, 3 MiB each.
  std::vector<Bytes> plains;
  std::vector<Bytes> contents;
  std::vector<uint64_t> offsets;
  Bytes file;
  for (uint32_t i = 0; i < 5; ++i) {
    // 3 << 19 is 1572864 bytes, 1.5 MiB. The pattern does not shrink, so the blocks take about as
    // much again.
    plains.push_back(Pattern(3u << 19, 50 + i));
    contents.push_back(Encoded(plains.back(), -1));
    offsets.push_back(file.size());
    file.insert(file.end(), contents.back().begin(), contents.back().end());
  }
  testing::WriteBytes(dir.Native("p.patch"), file);
  ContentDecodeAhead ahead(2);
  ahead.Begin(dir.Path("p.patch"));
  auto add = [&](size_t i) {
    return ahead.Add(offsets[i], contents[i].size(), plains[i].size(), -1);
  };
  auto take = [&](size_t i) {
    return ahead.Take(offsets[i], contents[i].data(), contents[i].size(), -1);
  };
  auto holds = [&](const std::unique_ptr<ContentDecodeAhead::Plain>& plain, size_t i) {
    return plain != nullptr && Bytes(plain->Bytes(), plain->Bytes() + plain->Length()) == plains[i];
  };
  // Two contents hold about 6 MiB together and fit. The third would make it 9 MiB, so Add refuses
  // it and returns false instead of waiting.
  ASSERT_TRUE(add(0));
  ASSERT_TRUE(add(1));
  EXPECT_FALSE(add(2));
  auto first = take(0);
  EXPECT_TRUE(holds(first, 0));
  // The first content's plain bytes are still being written: its share is not free yet.
  EXPECT_FALSE(add(2));
  // Taking a content does not free its share; only destroying the plain bytes does. The same Add
  // that was refused twice now succeeds.
  first.reset();
  ASSERT_TRUE(add(2));
  auto second = take(1);
  auto third = take(2);
  EXPECT_TRUE(holds(second, 1));
  EXPECT_TRUE(holds(third, 2));
  second.reset();
  // The third content is still held while the fourth is decoded into the room the second gave
  // back. Checking the third again afterwards shows that a buffer in use was not taken for the new
  // bytes.
  ASSERT_TRUE(add(3));
  auto fourth = take(3);
  EXPECT_TRUE(holds(fourth, 3));
  EXPECT_TRUE(holds(third, 2));
  third.reset();
  ASSERT_TRUE(add(4));
  // The taken bytes live only to the end of this statement, while the fourth is still held and
  // must be unchanged after it.
  EXPECT_TRUE(holds(take(4), 4));
  EXPECT_TRUE(holds(fourth, 3));
  ahead.LetGo();
}

// A helper opens the patch at its first content of a walk, not at every one, and lets go of it
// when the walk does.
TEST(ContentDecodeAhead, HelpersOpenThePatchOnceAWalk) {
  // Put in place before the decoder is made, so that the opens and closes of its helpers are
  // counted.
  foundation::testing::FaultyFileSystem files;
  foundation::testing::ScopedFileSystem scopedFiles{files};
  TempDir dir;
  std::vector<Bytes> plains;
  std::vector<Bytes> contents;
  std::vector<uint64_t> offsets;
  Bytes file;
  for (uint32_t i = 0; i < 12; ++i) {
    plains.push_back(Text(20000, 60 + i));
    contents.push_back(Encoded(plains.back(), -1));
    offsets.push_back(file.size());
    file.insert(file.end(), contents.back().begin(), contents.back().end());
  }
  testing::WriteBytes(dir.Native("p.patch"), file);
  constexpr unsigned kHelpers = 2;
  ContentDecodeAhead ahead(kHelpers);
  for (int walk = 1; walk <= 2; ++walk) {
    SCOPED_TRACE(walk);
    ahead.Begin(dir.Path("p.patch"));
    // All twelve contents are queued before the first is taken, so the helpers have a run of work
    // on which they could open the patch again and again.
    for (size_t i = 0; i < contents.size(); ++i)
      ASSERT_TRUE(ahead.Add(offsets[i], contents[i].size(), plains[i].size(), -1));
    for (size_t i = 0; i < contents.size(); ++i) {
      auto plain = ahead.Take(offsets[i], contents[i].data(), contents[i].size(), -1);
      ASSERT_NE(plain, nullptr);
      EXPECT_EQ(Bytes(plain->Bytes(), plain->Bytes() + plain->Length()), plains[i]);
    }
    ahead.LetGo();
    // The counts add up over both walks: at most 2 opens after the first and 4 after the second,
    // where one for each content would give 12 and 24. It is an upper bound because one helper may
    // do all the work of a walk.
    EXPECT_LE(files.CallCount(FsOp::Open, "p.patch"), static_cast<int>(kHelpers) * walk);
    // Opens and closes must already match here, so LetGo may not return while a helper still has
    // the patch open.
    EXPECT_EQ(files.CallCount(FsOp::Close, "p.patch"), files.CallCount(FsOp::Open, "p.patch"));
  }
}

}  // namespace
}  // namespace orvyn::patch
