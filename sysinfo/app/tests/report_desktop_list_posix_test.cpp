// The report on a desktop whose window list another X client has forged. The test has an X server
// of its own: the root window's list belongs to the whole display, and the tests beside it look
// for their windows there.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "sysinfo/probes/linux_system_probes.h"
#include "sysinfo/report/report_state.h"
#include "testsupport/scoped_env.h"
#include "testsupport/started_program.h"

// Xlib's macros (None, Bool) would clash with the test framework's names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvyn::sysinfo {
namespace {

constexpr char kTitle[] = "Listed again and again";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class ForgedWindowList : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_server.Started())
      GTEST_SKIP() << "Xvfb cannot be started";
    const std::optional<std::string> number = m_server.ReadLine(std::chrono::seconds(30));
    ASSERT_TRUE(number) << "the X server named no display";
    m_display.emplace("DISPLAY", ":" + *number);
    m_client = XOpenDisplay(nullptr);
    ASSERT_NE(m_client, nullptr);
  }
  void TearDown() override {
    if (m_client)
      XCloseDisplay(m_client);
  }

  testsupport::StartedProgram m_server{
      {"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"}};
  std::optional<testsupport::ScopedEnv> m_display;
  Display* m_client = nullptr;
};

// One window listed 50,000 times among a million ids of no window: the report comes within
// seconds and names the window once.
TEST_F(ForgedWindowList, TheReportComesSoonAndListsEachWindowOnce) {
  const Window window =
      XCreateSimpleWindow(m_client, DefaultRootWindow(m_client), 0, 0, 50, 50, 0, 0, 0);
  XStoreName(m_client, window, kTitle);
  std::string name = "ExampleApp";
  XClassHint hint{name.data(), name.data()};
  XSetClassHint(m_client, window, &hint);
  XMapWindow(m_client, window);

  std::vector<unsigned long> ids(50000, window);
  for (unsigned long id = 0; id < 1000000; ++id)
    ids.push_back(0x3F000000ul + id);
  XChangeProperty(m_client, DefaultRootWindow(m_client),
                  XInternAtom(m_client, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(ids.data()), static_cast<int>(ids.size()));
  XSync(m_client, False);

  LinuxSystemProbes probes;
  platform::ManualClock sleeper;
  ReportState state;
  const auto start = std::chrono::steady_clock::now();
  state.GatherSystemReport(probes, sleeper);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // The window list is read for 3 s at most, the rest of the report takes moments.
  EXPECT_LT(elapsed, std::chrono::seconds(8));
  const std::string application(state.Sections().application.CStr(),
                                state.Sections().application.ByteLength());
  EXPECT_EQ(Occurrences(application, std::string(kTitle) + "\n"), 1u) << application.size();
}

}  // namespace
}  // namespace orvyn::sysinfo
