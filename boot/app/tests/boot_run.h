#pragma once
// The boot program's sandbox (boot_sandbox.h) on Linux: a launcher stand-in that records its
// arguments in the install's boot folder, the boot window read from the screen, and a display
// server of a test's own.
#include <gtk/gtk.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "boot/app/tests/boot_sandbox.h"
#include "foundation/args/encoded_arguments.h"
#include "testsupport/processes.h"
#include "testsupport/screen_pixels_posix.h"
#include "testsupport/wait_until.h"

namespace orvyn::boot::testing {

using testsupport::WindowPixels;

// An X server of the test's own that no other program uses, under its default setting: it
// restarts whenever its last client leaves, as a display server with no desktop session does.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    m_number = 90 + ::getpid() % 800;
    while (fs::exists(SocketPath()) || fs::exists(LockPath()))
      ++m_number;
  }
  ~PrivateDisplay() {
    Release();
    if (!m_server)
      return;
    // Asked to end, the server takes its lock and socket with it; killed, it would leave them.
    ::kill(m_server->Id(), SIGTERM);
    m_server->Wait(RUN_BOUND_MS);
    m_server->Kill();
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  std::string Name() const { return ":" + std::to_string(m_number); }
  std::string LockPath() const { return "/tmp/.X" + std::to_string(m_number) + "-lock"; }
  std::string SocketPath() const { return "/tmp/.X11-unix/X" + std::to_string(m_number); }

  // True once the server listens.
  bool Start() {
    m_server = UpdaterProcess::StartWithArguments(
        {"Xvfb", Name(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    return testsupport::WaitUntil([&] { return fs::exists(SocketPath()); },
                                  std::chrono::milliseconds(RUN_BOUND_MS),
                                  std::chrono::milliseconds(10));
  }
  // Keeps a connection of the test's own open, so that the server does not restart under a
  // program that starts meanwhile; true once it is open, after any restart under way.
  bool Hold() {
    return testsupport::WaitUntil(
        [&] {
          Release();
          m_held = xcb_connect(Name().c_str(), nullptr);
          return xcb_connection_has_error(m_held) == 0;
        },
        std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(10));
  }
  void Release() {
    if (m_held != nullptr)
      xcb_disconnect(m_held);
    m_held = nullptr;
  }

  // True once the server has ended.
  bool Stop() {
    ::kill(m_server->Id(), SIGTERM);
    const bool ended = m_server->Wait(RUN_BOUND_MS).has_value();
    m_server.reset();
    return ended;
  }

 private:
  int m_number = 0;
  std::optional<UpdaterProcess> m_server;
  xcb_connection_t* m_held = nullptr;
};

class BootRun : public BootSandbox {
 protected:
  explicit BootRun(uint32_t timeScale) : BootSandbox(timeScale), m_scale(timeScale) {}

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
    BootSandbox::SetUp();
    WriteLauncherStandIn(std::string());
  }

  void TearDown() override {
    StopStrays();
    BootSandbox::TearDown();
  }

  std::string LauncherRecord() const { return m_sandbox.Root() + "/launcher-started.txt"; }
  std::string RealLauncher() const { return m_sandbox.BootFolder() + "/orvynlauncher64.exe"; }

  // The launcher the boot program starts records its command line, then, when `next` is given,
  // hands it on to that program in its place.
  void WriteLauncherStandIn(const std::string& next) {
    const std::string launcher = LauncherProgram();
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + LauncherRecord() +
                         ".tmp' && mv '" + LauncherRecord() + ".tmp' '" + LauncherRecord() + "'\n";
    if (!next.empty())
      script += "exec '" + next + "' \"$@\"\n";
    UpdaterSandbox::WriteFile(launcher, script);
    fs::permissions(launcher, fs::perms::owner_all);
  }

  // The real launcher (with the 64-bit updater it looks for) behind the recording stand-in.
  void InstallRealLauncher() {
    fs::copy_file(ORVYNLAUNCHER_PATH, RealLauncher());
    fs::copy_file(ORVYNUPDATER_PATH, m_sandbox.BootFolder() + "/orvynupdater64.exe");
    WriteLauncherStandIn(RealLauncher());
  }

  // The launcher's arguments once it has been started, within the bound.
  std::optional<std::vector<std::string>> WaitForLauncher(uint32_t boundMs) {
    if (!testsupport::WaitUntil([&] { return fs::exists(LauncherRecord()); },
                                std::chrono::milliseconds(boundMs), std::chrono::milliseconds(10)))
      return std::nullopt;
    std::vector<std::string> lines;
    std::string text = UpdaterSandbox::ReadFile(LauncherRecord());
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }

  // True once no program of the sandbox runs any more, but for the one at `except`.
  bool WaitUntilAllEnded(uint32_t boundMs, const std::string& except = std::string()) const {
    return testsupport::WaitUntil(
        [&] { return testsupport::ProcessesRunningFrom(m_sandbox.Root(), except).empty(); },
        std::chrono::milliseconds(boundMs), std::chrono::milliseconds(10));
  }
  // The updater and the boot program it started again are not this process's children.
  void StopStrays() const { testsupport::KillProcessesRunningFrom(m_sandbox.Root()); }

  uint32_t m_scale;
};

}  // namespace orvyn::boot::testing
