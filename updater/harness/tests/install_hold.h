#pragma once
// An install of the updater held still at a known point while a test takes its step, so that the
// step comes before the install's end however fast the machine makes the install.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/process/process.h"

namespace orvyn::updater::harness {

// Runs `start`, which makes the updater begin an install, and holds the install at its first call
// on a file in `folder` whose name holds `name` (a file replaced whole is written under a name of
// its own first) until `step` has run: the thread making that call stands at it, the updater's
// other threads go on. On Linux that call is the first one on the open file, on Windows the one
// that opens it. False when the install never came there, `step` then not run.
bool HoldTheInstallWhile(platform::ProcessId updater, const std::string& folder,
                         const std::string& name, const std::function<void()>& start,
                         const std::function<void()>& step);

// The install begins only once `start` has ended, after whatever it waits for (the rest of a
// download, as slow as a loaded machine makes it): the bound for reaching the call counts from
// then. `run` lets the updater run for the time given until the call (a held thread) or nothing;
// `going` says whether the updater can still come there.
template <typename Run>
auto RunUntilTheCallOnceStarted(const std::atomic<bool>& started,
                                const std::function<bool()>& going, uint32_t boundMs, Run&& run) {
  constexpr uint32_t kWhileStartingMs = 100;
  for (;;) {
    const bool startEnded = started.load();
    auto held = run(startEnded ? boundMs : kWhileStartingMs);
    if (held || startEnded || !going())
      return held;
  }
}

}  // namespace orvyn::updater::harness
