#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/codec/crc32_hasher.h"
#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_reader.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using testing::Bytes;
using testing::Pattern;
using testing::TempDir;
using tools::ZiPatchBuilder;

// What a consumer sees of a walk: every slot call with the bytes it was given, every progress
// report, the result, the codes left and whether the patch is still there.
struct Walk {
  std::vector<std::string> events;
  bool result = false;
  std::vector<int> codes;
  bool patchKept = false;

  bool operator==(const Walk&) const = default;
};

Walk WalkPatch(const std::string& path, uint64_t windowCapacity) {
  Walk walk;
  ZiPatchReader reader(windowCapacity);
  auto command = [&walk](std::unique_ptr<ArpkCommand>& c, ClearRecord*) {
    const uint32_t crc =
        foundation::Crc32Hasher(c->Data(), static_cast<uint32_t>(c->dataLength)).GetValue();
    walk.events.push_back(std::string("ARPK ") + c->letter + " " + std::to_string(c->dataLength) +
                          " " + std::to_string(crc));
    return 0;
  };
  reader.OnCommandA = reader.OnCommandF = reader.OnCommandX = command;
  reader.OnProgress = [&walk](const ProgressPair& p) {
    walk.events.push_back("progress " + std::to_string(p.done) + "/" + std::to_string(p.total));
    return 0;
  };
  walk.result = reader.Parse(Utf8String(path.c_str()), nullptr);
  while (!ecs::IsEmpty()) {
    walk.codes.push_back(ecs::Last());
    ecs::Pop();
  }
  walk.patchKept = testing::Exists(path);
  return walk;
}

// About 43 MiB of commands from 1 byte to 17 MiB, so that a window that reads ahead meets reads
// inside a half, over the end of one (carried and not), larger than a half, and larger than a
// half may grow.
ZiPatchBuilder LargePatch() {
  ZiPatchBuilder b;
  b.Header(3, 0, 0);
  const size_t sizes[] = {1,       128 * 1000,    1 << 20,  (3 << 20) + 5, 700000,  1 << 20,
                          1 << 20, 1 << 20,       900001,   6 << 20,       3000,    (2 << 20) - 9,
                          1 << 20, 1 << 20,       1 << 20,  1 << 20,       1 << 20, 1 << 20,
                          500000,  (5 << 20) / 2, 17 << 20, 700,           12345};
  uint32_t seed = 1;
  for (size_t size : sizes)
    b.Command('X', Bytes(8, 0), Pattern(size, seed++));
  b.Eof();
  return b;
}

TEST(ZiPatchReadAhead, ASplitWindowDeliversWhatAPlainOneDelivers) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"sound", [](Bytes&) {}},
      {"a late chunk's CRC", [](Bytes& b) { b[b.size() - 40] ^= 1; }},
      // Inside a command read whole from what the helper read and hashed ahead.
      {"a byte inside a command read ahead", [](Bytes& b) { b[(22 << 20) + 12345] ^= 1; }},
      {"cut inside a large command", [](Bytes& b) { b.erase(b.end() - (3 << 20), b.end()); }},
      {"cut at a chunk boundary",
       [](Bytes& b) { b.erase(b.end() - (12 + 12345 + 12 + 16), b.end()); }},
  };
  const Bytes patch = LargePatch().Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Native("game.patch");
    Bytes bytes = patch;
    c.spoil(bytes);
    testing::WriteBytes(path, bytes);
    const Walk plain = WalkPatch(path, 4 << 20);
    for (uint64_t capacity : {uint64_t{0}, ZIPATCH_WINDOW_CAPACITY}) {
      SCOPED_TRACE(capacity);
      testing::WriteBytes(path, bytes);
      EXPECT_EQ(WalkPatch(path, capacity), plain);
    }
  }
}

TEST(ZiPatchReadAhead, OnlyLargeWindowsReadAhead) {
  EXPECT_FALSE(ZiPatchInputStream(ZIPATCH_READ_AHEAD_MINIMUM - 1).ReadsAhead());
  EXPECT_TRUE(ZiPatchInputStream(ZIPATCH_READ_AHEAD_MINIMUM).ReadsAhead());
  EXPECT_TRUE(ZiPatchInputStream().ReadsAhead());
}

}  // namespace
}  // namespace orvyn::patch
