/*
 * Checks that the spin lock excludes other threads and that the closing flag can be set and read
 * repeatedly.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "launcher/core/peer_link_state.h"

namespace orvyn::launcher {
namespace {

TEST(PeerLinkState, SpinLockKeepsUpdatesTogether) {
  SpinLock lock;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        const std::lock_guard<SpinLock> hold(lock);
        // The counter is a plain integer, so without the lock updates could be lost and the sum
        // fall below 4 x 2000 = 8000.
        counter = counter + 1;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(counter, 8000);
}

TEST(PeerLinkState, ClosingFlag) {
  SetClosing(false);
  EXPECT_FALSE(IsClosing());
  SetClosing(true);
  EXPECT_TRUE(IsClosing());
  EXPECT_TRUE(IsClosing());
  // The flag is process-wide, so it is put back for later tests.
  SetClosing(false);
}

}  // namespace
}  // namespace orvyn::launcher
