/*
 * Drives the receive ring and a `std::deque` model through the same writes and reads, and compares
 * the bytes, the counts and the size after each step. Capacity is judged once per case, against
 * the largest amount the model ever held. A second test covers the ring before it has stored
 * anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/http/receive_ring.h"

namespace orvyn::platform {
namespace {

// Writes and reads of the given sizes, in turn, against a plain queue: every byte comes out once,
// in order, across wrap-arounds and growth, and the storage follows the most bytes held at once.
TEST(ReceiveRing, KeepsOrderAcrossWrapsAndGrowsOnlyWithWhatIsHeld) {
  struct Step {
    std::size_t write;
    std::size_t read;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t repeat;
  };
  // Most rows do not end a round empty-handed: the lagging reader takes 49152 of 65536 bytes, so
  // 16384 more stay held each round and the storage has to keep growing.
  const Case cases[] = {
      {"reader keeps up", {{16384, 16384}}, 400},
      {"partial reads wrap the ring", {{16384, 10000}, {16384, 22768}}, 300},
      {"reader lags, then drains", {{16384, 0}, {16384, 0}, {16384, 0}, {16384, 49152}}, 200},
      {"a write larger than the storage", {{1000, 0}, {200000, 150000}, {0, 51000}}, 20},
      {"odd sizes", {{7, 3}, {65536, 65539}, {12345, 1}, {1, 12345}}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiveRing ring;
    std::deque<char> model;
    std::size_t mostHeld = 0;
    std::uint32_t next = 0;
    for (std::size_t round = 0; round < c.repeat; ++round) {
      for (const auto& step : c.steps) {
        std::string bytes(step.write, '\0');
        // The top byte of a wrapping 32-bit product gives 0, 158, 60 and so on, so misplaced bytes
        // show up where a constant fill would hide them.
        for (auto& byte : bytes)
          byte = static_cast<char>((next++ * 2654435761u) >> 24);
        ring.Write(bytes.data(), bytes.size());
        model.insert(model.end(), bytes.begin(), bytes.end());
        // Taken between the write and the read, where the amount held peaks.
        mostHeld = std::max(mostHeld, model.size());

        std::string out(step.read, '\0');
        const std::size_t got = ring.Read(out.data(), out.size());
        ASSERT_EQ(got, std::min(step.read, model.size()));
        ASSERT_TRUE(
            std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got), model.begin()));
        model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(got));
        ASSERT_EQ(ring.Size(), model.size());
      }
    }
    EXPECT_GE(ring.Capacity(), mostHeld);
    // The 64 KiB floor matters for small loads: with 16384 bytes held, twice the peak would allow
    // only 32768.
    EXPECT_LE(ring.Capacity(), std::max<std::size_t>(2 * mostHeld, 64 * 1024));
  }
}

TEST(ReceiveRing, AnEmptyRingHoldsNoStorageAndReadsNothing) {
  ReceiveRing ring;
  char byte = 'x';
  EXPECT_EQ(ring.Read(&byte, 1), 0u);
  ring.Write(&byte, 0);
  EXPECT_EQ(ring.Capacity(), 0u);
  EXPECT_EQ(byte, 'x');
}

}  // namespace
}  // namespace orvyn::platform
