/*
 * Lets a test drive a real LauncherWindow without a browser, started programs or an installed
 * game. WindowFixture gathers the fakes into one set of seams and builds the window on them. Calls
 * from the window end up in public lists and fields that a test reads afterwards, while other
 * public fields, set beforehand, decide the answers. Commands travel the other way through the
 * BrowserSite that the fake browser stores in Create, so Create has to run before a test lets the
 * page send anything.
 */
#pragma once
// Stand-ins for the launcher window's browser, process starts and environment, and a window
// object wired to them with a boot configuration in a folder of its own.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher/browser/browser_host.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/process_starter.h"
#include "launcher/core/tests/temp_folder.h"
#include "launcher/links/tests/link_fakes.h"
#include "launcher/window/launcher_window.h"
#include "launcher/window/page_environment.h"

namespace orvyn::launcher::testing {

class FakeBrowser final : public BrowserHost {
 public:
  // The site and settings are kept even when createResult makes the creation fail.
  bool Create(platform::WindowHandle, BrowserSite& browserSite, const BrowserSettings& s) override {
    site = &browserSite;
    settings = s;
    return createResult;
  }
  void Navigate(const std::u16string& url) override { navigations.push_back(url); }
  using BrowserHost::RunScript;
  // The order matters: the call gets its number, begun learns it, and then the script is recorded
  // and onScript runs. By the time onScript acts, the caller already knows the number and the
  // script is in the list. Without a publisher document nothing is numbered or recorded, and begun
  // is not called.
  bool RunScript(const std::u16string& script,
                 const std::function<void(uint64_t call)>& begun) override {
    if (!publisherDocument)
      return false;
    ++lastCall;
    if (begun)
      begun(lastCall);
    scripts.push_back(script);
    if (onScript)
      onScript();
    return true;
  }
  // The page sends a command now, after every call it was given in this document.
  void PageSends(std::u16string_view text) const {
    // Passing lastCall marks the command as sent after the newest script. With three scripts
    // accepted so far, it carries 3. The site pointer is null until Create has run.
    site->OnPageCommand(std::u16string(text), lastCall);
  }
  bool IsBusy() const override { return busy; }
  std::u16string ShownAddress() const override { return shown; }
  // Each key offered is noted, taken or not, so a test can also see which keys reached the
  // browser.
  bool TranslateAccelerator(const platform::KeyDownMessage& key) override {
    offeredKeys.push_back(key.wParam);
    for (platform::WParam taken : keysTaken) {
      if (taken == key.wParam)
        return true;
    }
    return false;
  }
  int GetDocumentCompleteCount() const override { return 0; }
  platform::WindowHandle HostWindow() const override { return 0x4004; }
  void Close() override { ++closes; }

  // Borrowed from the caller of Create, not owned.
  BrowserSite* site = nullptr;
  BrowserSettings settings;
  bool createResult = true;
  bool publisherDocument = true;
  std::u16string shown = u"https://127.0.0.1:4443/version_4_0_win/index.html";
  bool busy = false;
  int closes = 0;
  std::vector<std::u16string> navigations;
  std::vector<std::u16string> scripts;
  uint64_t lastCall = 0;
  std::vector<platform::WParam> keysTaken;
  std::vector<platform::WParam> offeredKeys;
  // Runs while a script runs (what another thread does meanwhile).
  std::function<void()> onScript;
};

class FakeProcessStarter final : public ProcessStarter {
 public:
  // Reports success but leaves the process id output unwritten, so a caller must not rely on it
  // here.
  int StartCommandLine(std::string_view commandLine, pid_t*) override {
    commandLines.emplace_back(commandLine);
    return 0;
  }
  int ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                   platform::PromptOwner, int, pid_t*) override {
    shellStarts.push_back({std::string(verb), std::string(file), std::string(parameters)});
    return 0;
  }
  bool HasEnded(pid_t) override { return false; }
  std::optional<int> SystemMajorVersion() override { return 6; }
  struct Start {
    std::string verb, file, parameters;
  };
  std::vector<std::string> commandLines;
  std::vector<Start> shellStarts;
};

class FakePageEnvironment final : public PageEnvironment {
 public:
  bool IsDx11Available() override { return dx11Available; }
  bool IsDx11Enabled() override { return dx11Enabled; }
  bool TrialClientExists() override { return trialExists; }
  uint32_t InstalledExpansionMask() override { return installedMask; }
  int32_t HighestInstalledExpansion() override { return highestInstalled; }
  std::string BuildRevision() override { return "r1234"; }
  std::string LauncherFolder() override { return "/opt/halcyon game/boot"; }
  void SetPatchClientRegion(int32_t region) override { patchRegion = region; }
  void SetPatchClientSessionId(const std::string& id) override { patchSessionId = id; }
  std::string UserAgent() override { return "OrvynAgent"; }
  // Unlike a real exit this returns, so the code after the call goes on running in a test.
  void ExitProcess(int code) override { exitCodes.push_back(code); }

  bool dx11Available = false;
  bool dx11Enabled = false;
  bool trialExists = false;
  uint32_t installedMask = 0;
  int32_t highestInstalled = 0;
  // Starts at -1 so that a region of 0 set by the window can be told from no call at all.
  int32_t patchRegion = -1;
  std::string patchSessionId;
  std::vector<int> exitCodes;
};

// Widens byte by byte without decoding UTF-8, so it is right for ASCII text alone.
inline std::u16string U16(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// A sleeper that really sleeps a little, for waits on one thread that another ends.
class ShortRealSleeper final : public platform::Sleeper {
 public:
  // Ignores the requested time and sleeps about one real millisecond, giving the other thread a
  // chance to run. It does not advance a ManualClock.
  void SleepMs(uint32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

// The window object over fakes, with its boot configuration in a scratch folder.
class WindowFixture {
 public:
  // The seams take the fakes declared above them, so those members must stay ahead of m_seams. The
  // last seam reads the member now at each call, which lets a test change the time after
  // construction.
  explicit WindowFixture(const char* publisher = "127.0.0.1:4443", const char* launchMode = "none")
      : m_seams{browser,     messenger,
                processes,   context,
                environment, suite::PublisherAddresses::FromText(publisher),
                "",          clock,
                sleeper,     [this] { return now; }} {
    // Set before the window is built, so that construction and AttachWindow come after the scratch
    // path is in place.
    context.Paths().bootConfigPath = U16(scratch.Path() + "/ORVYN_BOOT.cfg");
    window = std::make_unique<LauncherWindow>(m_seams, "2012.01.01.0000.0001", launchMode);
    window->AttachWindow(0x1001);
  }

  TempFolder scratch;
  FakeBrowser browser;
  FakeMessenger messenger;
  FakeProcessStarter processes;
  LauncherContext context;
  FakePageEnvironment environment;
  platform::ManualClock clock{100000};
  // Another name for clock, so sleeping and reading the time go to the same object.
  platform::ManualClock& sleeper = clock;
  std::time_t now = 1767223800;  // 2025-12-31 23:30:00 UTC

 private:
  LauncherWindowSeams m_seams;

 public:
  // Declared last and therefore destroyed first, while the fakes and the scratch folder still
  // exist.
  std::unique_ptr<LauncherWindow> window;
};

}  // namespace orvyn::launcher::testing
