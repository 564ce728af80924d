#pragma once
// A sandbox, a caller window and the updater placed in the downloads folder, for tests that run
// the updater as a process and play its caller.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/patchgen/patch_description.h"
#include "updater/harness/caller_window.h"
#include "updater/harness/updater_run.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater::harness {

inline constexpr uint32_t kReportBoundMs = 10000;
// The updater's own limits that the tests wait out: ten seconds without a heartbeat, and ten
// one-second waits for the single-instance mutex.
inline constexpr uint32_t kUpdaterLimitMs = 10000;

// The bytes of a game file of the given size that the tests' patches install.
inline tools::Bytes GameFileBytes(size_t size) {
  tools::Bytes content(size);
  for (size_t i = 0; i < size; ++i)
    content[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  return content;
}

// The updater runs on real time. A scaled clock shortens its own waits, but not its start on a
// busy machine: a start of a few seconds would be read as a stale command line (a minute of its
// clock) or as a caller silent for too long (ten seconds of it), and the updater would end for
// a reason no test is about.
class UpdaterRunTest : public ::testing::Test {
 protected:
  explicit UpdaterRunTest(uint32_t timeScale = 1) : m_sandbox(timeScale) {}

  UpdaterKeys GameKeys() const {
    UpdaterKeys keys;
    keys.showMode = "2";
    keys.nextExe = m_sandbox.GameFolder() + "/orvyn.exe";
    keys.callerWindow = std::to_string(m_caller.Handle());
    keys.userPath = m_sandbox.UserFolder();
    return keys;
  }
  UpdaterProcess Start(const UpdaterKeys& keys) {
    return UpdaterProcess::Start(m_updater, EncodeUpdaterArguments(keys, m_sandbox.UpdaterClock()));
  }
  // Waits for hello and ready; the updater window that ready names (0 when they did not come).
  // From the hello on the caller keeps the updater alive with a heartbeat every second of the
  // updater's time, as the launcher does.
  platform::WindowHandle WaitReady() {
    const auto hello = m_caller.WaitFor(UPDATER_LINK_HELLO, kReportBoundMs);
    if (hello) {
      m_caller.KeepAlive(static_cast<platform::WindowHandle>(
                             UpdaterHelloRecord::Decode(hello->record)->updaterWindow),
                         1000 / m_sandbox.TimeScale());
    }
    const auto ready = m_caller.WaitFor(UPDATER_LINK_READY, kReportBoundMs);
    if (!hello || !ready)
      return platform::NULL_WINDOW;
    return static_cast<platform::WindowHandle>(ReadyRecord::Decode(ready->record)->updaterWindow);
  }
  // A patch that installs one game file of the given size in 4 KiB pieces.
  static bool WritePatch(const std::string& path, const std::string& gameFile, size_t size) {
    tools::GeneratedPatch patch;
    patch.patch.Header(3, 0, 0);
    tools::AddGameFile(patch, gameFile, GameFileBytes(size), true, 4096);
    patch.patch.Eof();
    return patch.patch.WriteTo(path);
  }
  // Asks the updater at the window to install the listed patches of version
  // 2019.02.02.0000.0001 and waits for the failure it reports; none when no readable report came.
  std::optional<InstallErrorRecord> InstallAndWaitForTheFailure(platform::WindowHandle window) {
    if (!m_caller.Send(window, UPDATER_LINK_GAME_VERSION,
                       *GameVersionRecord{"2019.02.02.0000.0001"}.Encode()))
      return std::nullopt;
    const auto error = m_caller.WaitFor(UPDATER_LINK_ERROR, kReportBoundMs);
    if (!error)
      return std::nullopt;
    return InstallErrorRecord::Decode(error->record);
  }

  UpdaterSandbox m_sandbox;
  CallerWindow m_caller;
  std::string m_updater = m_sandbox.PlaceUpdater(ORVYNUPDATER_PATH);
};

}  // namespace orvyn::updater::harness
