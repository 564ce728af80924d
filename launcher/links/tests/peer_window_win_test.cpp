// Whose window a record names, told with real processes: a window of the started peer is its own;
// one of another process (the launcher's, a second program's) is not, whatever the record says.
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "launcher/links/peer_identity.h"
#include "platform/core/utf8_wide_win.h"
#include "testsupport/started_program.h"

namespace orvyn::launcher {
namespace {

struct WindowCloser {
  void operator()(HWND window) const { ::DestroyWindow(window); }
};
using OwnWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

OwnWindow MakeWindow() {
  return OwnWindow(::CreateWindowExW(0, L"STATIC", L"peer window", platform::WS_POPUP, 0, 0, 10, 10,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
}

platform::WindowHandle Number(HWND window) {
  return static_cast<platform::WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

std::string ThisProgram() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return platform::Utf8FromWide(std::wstring(path, length));
}

// A peer of its own: this program again, running only the case below, which makes a window and
// reports it with the process's id, then waits to be ended.
struct Peer {
  std::unique_ptr<testsupport::StartedProgram> program;
  platform::WindowHandle window = platform::NULL_WINDOW;
  pid_t id = 0;
};

Peer StartPeer() {
  Peer peer;
  peer.program = std::make_unique<testsupport::StartedProgram>(
      std::vector<std::string>{ThisProgram(), "--gtest_also_run_disabled_tests",
                               "--gtest_filter=PeerWindowChild.DISABLED_ShowsAWindowUntilEnded"});
  while (const std::optional<std::string> line = peer.program->ReadLine(std::chrono::seconds(60))) {
    unsigned window = 0;
    int id = 0;
    if (std::sscanf(line->c_str(), "window %u %d", &window, &id) == 2) {
      peer.window = window;
      peer.id = id;
      break;
    }
  }
  return peer;
}

TEST(PeerWindowChild, DISABLED_ShowsAWindowUntilEnded) {
  const OwnWindow window = MakeWindow();
  ASSERT_NE(window, nullptr);
  std::printf("window %u %d\n", Number(window.get()), static_cast<int>(::GetCurrentProcessId()));
  std::fflush(stdout);
  for (int i = 0; i < 600; ++i) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&message);
    ::Sleep(100);
  }
}

TEST(PeerWindow, ARecordIsTakenOnlyWhenItNamesAWindowOfTheStartedPeer) {
  Peer updater = StartPeer();
  Peer other = StartPeer();
  ASSERT_NE(updater.window, platform::NULL_WINDOW);
  ASSERT_NE(other.window, platform::NULL_WINDOW);
  const OwnWindow own = MakeWindow();
  ASSERT_NE(own, nullptr);

  PeerLinkState links;
  links.updaterProcessId = updater.id;
  links.gameProcessId = other.id;
  // The programs would also match: once the started process is known, only it counts.
  ProcessPeerCheck check(links, {ThisProgram()}, {ThisProgram()});
  const struct {
    const char* name;
    platform::WindowHandle window;
    bool updaters;
    bool clients;
  } cases[] = {
      {"the started updater's window", updater.window, true, false},
      {"the started client's window", other.window, false, true},
      {"a window of the launcher itself", Number(own.get()), false, false},
      {"no window", platform::NULL_WINDOW, false, false},
      {"a window that is gone", 0x7FFF0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check.IsUpdaterWindow(c.window), c.updaters);
    EXPECT_EQ(check.IsGameClientWindow(c.window), c.clients);
  }

  // Before the start's id is known, a window of a process running the expected program counts.
  links.updaterProcessId = 0;
  EXPECT_TRUE(check.IsUpdaterWindow(other.window));
  ProcessPeerCheck elsewhere(links, {"C:\\nowhere\\orvynupdater.exe"}, {});
  EXPECT_FALSE(elsewhere.IsUpdaterWindow(updater.window));

  updater.program->Kill();
  other.program->Kill();
}

}  // namespace
}  // namespace orvyn::launcher
