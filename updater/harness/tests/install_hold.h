#pragma once
// An install of the updater held still at a known point while a test takes its step, so that the
// step comes before the install's end however fast the machine makes the install.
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

}  // namespace orvyn::updater::harness
