// The boot program's runs under a display: the boot window read from the screen, the launcher a
// recording script.
#include <gtk/gtk.h>

#include <chrono>
#include <ctime>

#include "boot/app/tests/boot_run.h"
#include "boot/app/tests/boot_run_posix.h"
#include "foundation/args/encoded_arguments.h"
#include "suite/starttoken/start_token.h"
#include "testsupport/processes.h"
#include "testsupport/screen_pixels_posix.h"
#include "testsupport/wait_until.h"

namespace orvyn::boot::testing {

const uint32_t FAST_TIME_SCALE = 20;
const uint32_t CHAIN_TIME_SCALE = 10;

std::string LauncherRecord(const UpdaterSandbox& sandbox) {
  return sandbox.Root() + "/launcher-started.txt";
}

std::string RealLauncher(const UpdaterSandbox& sandbox) {
  return sandbox.BootFolder() + "/orvynlauncher64.exe";
}

void WriteLauncherStandIn(const UpdaterSandbox& sandbox, const std::string& next) {
  const std::string launcher = sandbox.BootFolder() + "/orvynlauncher.exe";
  const std::string record = LauncherRecord(sandbox);
  // The record is written under a temporary name and then renamed, because WaitForLauncher polls
  // for the final name alone and would otherwise read a half-written file. The single quotes keep
  // a path with a blank, such as StartChain's folder, one word.
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + ".tmp' && mv '" +
                       record + ".tmp' '" + record + "'\n";
  // With exec the next program takes the shell's place, so no script process stays behind; by then
  // the record is complete.
  if (!next.empty())
    script += "exec '" + next + "' \"$@\"\n";
  UpdaterSandbox::WriteFile(launcher, script);
  // The system runs the script through its #! line only if the file may be executed.
  fs::permissions(launcher, fs::perms::owner_all);
}

void InstallRealLauncher(const UpdaterSandbox& sandbox) {
  // copy_file throws when the target exists, so this can run once per sandbox.
  fs::copy_file(ORVYNLAUNCHER_PATH, RealLauncher(sandbox));
  fs::copy_file(ORVYNUPDATER_PATH, sandbox.BootFolder() + "/orvynupdater64.exe");
  WriteLauncherStandIn(sandbox, RealLauncher(sandbox));
}

std::optional<std::vector<std::string>> WaitForLauncher(const UpdaterSandbox& sandbox,
                                                        uint32_t boundMs) {
  const std::string record = LauncherRecord(sandbox);
  if (!testsupport::WaitUntil([&] { return fs::exists(record); },
                              std::chrono::milliseconds(boundMs), std::chrono::milliseconds(10)))
    return std::nullopt;
  std::vector<std::string> lines;
  std::string text = UpdaterSandbox::ReadFile(record);
  // "a\nb\n" gives "a" and "b": after the second line `at` equals the size, so the last newline
  // adds no empty entry. Without a closing newline `end` is npos, and substr stops at the end of
  // the text.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

void ExpectValidLauncherStart(const std::vector<std::string>& record, const std::string& boot,
                              const std::string& user, uint32_t scale) {
  // The script's own path and one encoded argument; the check also guards the two indexes below.
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0], boot + "/orvynlauncher.exe");
  // The stamp was made on the boot program's clock, which runs `scale` times faster.
  updater::harness::ScaledProcessClock clock(scale);
  foundation::EncodedArguments arguments(clock);
  ASSERT_TRUE(arguments.Decode(record[1]));
  EXPECT_TRUE(arguments.IsFresh());
  EXPECT_EQ(arguments.Get("UserPath"), user);
  const auto token = static_cast<int32_t>(foundation::ParseDecimal(arguments.Get("ExecuteArg")));
  const std::optional<std::tm> now = suite::LocalTimeNow();
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(suite::CheckStartToken(token, &*now));
}

bool WaitUntilAllEndedBut(const UpdaterSandbox& sandbox, uint32_t boundMs,
                          const std::string& except) {
  // Processes are found by the sandbox folder they run from, not by parentage, which also catches
  // those the updater started.
  return testsupport::WaitUntil(
      [&] { return testsupport::ProcessesRunningFrom(sandbox.Root(), except).empty(); },
      std::chrono::milliseconds(boundMs), std::chrono::milliseconds(10));
}

void StopStrays(const UpdaterSandbox& sandbox) {
  testsupport::KillProcessesRunningFrom(sandbox.Root());
}

void BootRun::SetUp() {
  // gtk_init_check reports a missing display where gtk_init would end the whole test process.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  BootSandbox::SetUp();
  WriteLauncherStandIn(m_sandbox, std::string());
}

void BootRun::TearDown() {
  // Strays go first, so none is still running from the sandbox when the base class tears down.
  StopStrays(m_sandbox);
  BootSandbox::TearDown();
}

// The window is read where it opens, at the screen's centre; GTK tells nothing of its frame.
std::optional<BootWindowLook> BootRun::LookAtTheBootWindow(const char* shotName) {
  // With no frame size given, the window test skips its 640 x 148 comparison.
  return BootWindowLook{testsupport::LookAtTheStatusWindow(shotName), std::nullopt};
}

void BootRun::ExpectTheLauncherStarted() {
  const auto record = WaitForLauncher(m_sandbox, RUN_BOUND_MS);
  ASSERT_TRUE(record.has_value());
  ExpectValidLauncherStart(*record, m_sandbox.BootFolder(), m_sandbox.UserFolder(), m_scale);
}

void BootRun::ExpectNoLauncherStarted() {
  // Looks once without waiting, so it says nothing about a launcher started later: call it after
  // the boot program has ended.
  EXPECT_FALSE(fs::exists(LauncherRecord(m_sandbox)));
}

bool BootRun::WaitUntilAllEnded(uint32_t boundMs) {
  return WaitUntilAllEndedBut(m_sandbox, boundMs, std::string());
}

void BootRun::InstallTheChainsLauncher() {
  InstallRealLauncher(m_sandbox);
}

void BootRun::ExpectTheChainReachedTheLauncher(const std::string& timeline,
                                               std::vector<std::string>& launcherSteps) {
  const auto record = WaitForLauncher(m_sandbox, RUN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "boxes: " << m_sandbox.ShownBoxes().size();
  ExpectValidLauncherStart(*record, m_sandbox.BootFolder(), m_sandbox.UserFolder(), m_scale);
  // The real launcher marks its start only once it has taken the token.
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] { return TimelineHas(timeline, suite::TIMELINE_LAUNCHER, "start"); },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(10)));
  // Boot programs and updater have ended; the launcher would go on to its window.
  EXPECT_TRUE(WaitUntilAllEndedBut(m_sandbox, RUN_BOUND_MS, RealLauncher(m_sandbox)));
  // The launcher was left out of the wait above and may still run. Stopping it before its "start"
  // event was seen could lose that event.
  StopStrays(m_sandbox);
  // Set here rather than read from the timeline: the launcher is stopped after its start, the one
  // step the caller appends to those it expects.
  launcherSteps = {"launcher start "};
}

}  // namespace orvyn::boot::testing
