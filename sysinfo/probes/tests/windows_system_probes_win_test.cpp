// The probes on this Windows machine (under Wine, one that answers little): whatever the system
// gives, the report is whole and in its form, and what the test itself knows of the machine is in
// it.
#include "sysinfo/probes/windows_system_probes.h"

#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/utf8_wide_win.h"
#include "platform/system/known_folders.h"
#include "platform/ui/messages.h"
#include "sysinfo/testing/report_shape.h"
#include "sysinfo/testing/text_of.h"

namespace orvyn::sysinfo {
namespace {

class RecordingSleeper : public platform::Sleeper {
 public:
  void SleepMs(uint32_t ms) override { waits.push_back(ms); }
  std::vector<uint32_t> waits;
};

using testing::Text;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A visible, titled top-level window of the test's own, which the application section lists.
class TitledWindow {
 public:
  explicit TitledWindow(const wchar_t* title)
      : m_window(::CreateWindowExW(0, L"STATIC", title, platform::WS_CAPTION | platform::WS_SYSMENU,
                                   0, 0, 200, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                                   nullptr)) {
    if (m_window)
      ::ShowWindow(m_window, SW_SHOWNOACTIVATE);
  }
  ~TitledWindow() {
    if (m_window)
      ::DestroyWindow(m_window);
  }
  bool Shown() const { return m_window != nullptr && ::IsWindowVisible(m_window); }

 private:
  HWND m_window;
};

TEST(WindowsSystemProbes, ThisMachinesReportIsWholeAndNamesWhatTheTestKnows) {
  const TitledWindow window(L"Report probe window \u00e9");
  RecordingSleeper sleeper;
  ReportState state;
  WindowsSystemProbes probes;
  state.GatherSystemReport(probes, sleeper);
  const std::string report = Text(state.GetReportText());

  const testing::ReportShape shape = testing::CheckReportShape(report);
  for (const auto& fault : shape.faults)
    ADD_FAILURE() << fault;
  ASSERT_TRUE(shape.faults.empty()) << report;

  // The version call names the system even where the diagnostics would not.
  EXPECT_EQ(Text(state.Facts().osNameFallback).rfind("Microsoft ", 0), 0u)
      << Text(state.Facts().osNameFallback);

  const auto& product = shape.sections.at("ORVYN Information");
  EXPECT_EQ(product.front(), "MyDocument\t" + platform::GetDocumentsFolder().value_or(""));

  // The system drive is a fixed disk with its space.
  const auto& system = shape.sections.at("System Information");
  EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](const std::string& line) {
    return line.rfind("SYSTEM_STORAGE\tC:\\    SYSTEM_HARDDISK_DRIVE    SYSTEM_TOTALDISC_SPACE ",
                      0) == 0;
  })) << report;

  // This program. Copies of it running beside this one share its line, which shows the id of the
  // copy the system listed last.
  wchar_t own[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
  const std::string ownLine = platform::Utf8FromWide(std::wstring_view(own, length)) + "\t";
  const auto& processes = shape.sections.at("Proccess Information");
  EXPECT_EQ(std::count_if(processes.begin(), processes.end(),
                          [&](const std::string& line) { return line.rfind(ownLine, 0) == 0; }),
            1)
      << report;

  if (window.Shown()) {
    EXPECT_TRUE(
        Contains(shape.sections.at("Application Information"), "Report probe window \xc3\xa9"))
        << report;
  }
}

}  // namespace
}  // namespace orvyn::sysinfo
