#pragma once
// What the Linux runs watch beyond the shared hooks: the launcher's stand-in, a script that records
// its arguments in the sandbox, and the programs still running from the sandbox.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "updater/harness/updater_run.h"

namespace orvyn::boot::testing {

std::string LauncherRecord(const updater::harness::UpdaterSandbox& sandbox);
// The suite's launcher under the name the recording stand-in hands its start on to.
std::string RealLauncher(const updater::harness::UpdaterSandbox& sandbox);

// The launcher the boot program starts records its command line, then, when `next` is given,
// hands it on to that program in its place.
void WriteLauncherStandIn(const updater::harness::UpdaterSandbox& sandbox, const std::string& next);
// The real launcher (with the 64-bit updater it looks for) behind the recording stand-in.
void InstallRealLauncher(const updater::harness::UpdaterSandbox& sandbox);

// The launcher's arguments once it has been started, within the bound.
std::optional<std::vector<std::string>> WaitForLauncher(
    const updater::harness::UpdaterSandbox& sandbox, uint32_t boundMs);

// The launcher's record holds its path, then one encoded argument with a valid start token and
// the user folder.
void ExpectValidLauncherStart(const std::vector<std::string>& record, const std::string& boot,
                              const std::string& user, uint32_t scale);

// True once no program of the sandbox runs any more, but for the one at `except`.
bool WaitUntilAllEndedBut(const updater::harness::UpdaterSandbox& sandbox, uint32_t boundMs,
                          const std::string& except);
// The updater and the boot program it started again are not this process's children.
void StopStrays(const updater::harness::UpdaterSandbox& sandbox);

}  // namespace orvyn::boot::testing
