// The install threads prefer the first processor and keep to it. Wine takes the preference
// without a way to read it back: it is read from the system-call log, the mask from the thread.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "patch/engine/patch_install_manager.h"
#include "patch/engine/patch_installer.h"
#include "platform/core/system_call_log.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {
namespace {

// The worker's start-up step, run on a thread of the test's own.
template <typename Worker>
struct StartUpOf : Worker {
  using Worker::Init;
  using Worker::Worker;
};

TEST(InstallThreads, PreferAndKeepToTheFirstProcessor) {
  PatchInstallManager owner;
  const struct {
    const char* name;
    std::function<bool()> init;
  } cases[] = {
      {"PatchInstaller", [] { return StartUpOf<PatchInstaller>().Init(); }},
      {"PatchInstallImpl", [&] { return StartUpOf<PatchInstallImpl>(owner).Init(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SystemCallLog log;
    bool started = false;
    uint64_t mask = 0;
    std::thread([&] {
      started = c.init();
      mask = platform::GetCurrentThreadAffinityMask();
    }).join();
    EXPECT_TRUE(started);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(log.CallsOf("SetThreadIdealProcessor"),
              (std::vector<platform::SystemCall>{{"SetThreadIdealProcessor", {0}}}));
  }
}

}  // namespace
}  // namespace orvyn::patch
