// orvynsysinfo: the system report for support, shown in a dialog and copied to the clipboard.
#include "sysinfo/app/win_report_dialog.h"

#include "platform/core/clock.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/app/platform_clipboard_writer.h"
#include "sysinfo/probes/windows_system_probes.h"
#include "sysinfo/tool/native_report_dialog.h"
#include "sysinfo/tool/system_info_tool.h"

using namespace orvyn;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  sysinfo::ReportState reportState;
  sysinfo::PlatformClipboardWriter clipboard;
  // Holds reportState by reference, so the state must outlive both dialogs. The probes are made
  // anew for each gathering.
  auto gatherSystemReport = [&reportState] {
    sysinfo::WindowsSystemProbes probes;
    reportState.GatherSystemReport(probes, platform::DefaultSystemSleeper());
    return reportState.GetReportText();
  };

  sysinfo::SystemInfoToolSeams seams;
  seams.showReportDialog = [&] {
    // The window is declared before the logic that refers to it, so the logic is destroyed first.
    sysinfo::WinReportDialog window(instance);
    sysinfo::SystemInfoDialog dialog(window, clipboard, gatherSystemReport);
    // When the window cannot be created, the loop is skipped and this step simply returns.
    if (window.Create(dialog))
      window.Run();
  };
  seams.runNativeReportDialog = [&] {
    sysinfo::NativeReportDialog dialog(platform::CurrentWrapper(), clipboard, gatherSystemReport);
    dialog.BuildNativeReportDialog();
    dialog.RunNativeDialogLoop(platform::DefaultSystemSleeper());
    dialog.DestroyNativeReportDialog();
  };
  // The seams refer to locals of this function, so they are valid only during this call, whose
  // result becomes the exit code.
  return sysinfo::RunSystemInfoTool(seams);
}
