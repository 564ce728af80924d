// orvynsysinfo: the system report for support, shown in a dialog and copied to the clipboard.
#include <gtk/gtk.h>

#include "platform/core/clock.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/app/gtk_report_dialog.h"
#include "sysinfo/app/platform_clipboard_writer.h"
#include "sysinfo/probes/linux_system_probes.h"
#include "sysinfo/tool/native_report_dialog.h"
#include "sysinfo/tool/system_info_tool.h"

using namespace orvyn;

int main(int argc, char** argv) {
  sysinfo::ReportState reportState;
  sysinfo::PlatformClipboardWriter clipboard;
  auto gatherSystemReport = [&reportState] {
    sysinfo::LinuxSystemProbes probes;
    reportState.GatherSystemReport(probes, platform::DefaultSystemSleeper());
    return reportState.GetReportText();
  };

  sysinfo::SystemInfoToolSeams seams;
  seams.showReportDialog = [&] {
    // Without a display there is nothing to show the report in.
    if (!gtk_init_check(&argc, &argv))
      return;
    sysinfo::GtkReportDialog window;
    sysinfo::SystemInfoDialog dialog(window, clipboard, gatherSystemReport);
    window.Create(dialog);
    window.Run();
  };
  seams.runNativeReportDialog = [&] {
    sysinfo::NativeReportDialog dialog(platform::CurrentWrapper(), clipboard, gatherSystemReport);
    dialog.BuildNativeReportDialog();
    dialog.RunNativeDialogLoop(platform::DefaultSystemSleeper());
    dialog.DestroyNativeReportDialog();
  };
  return sysinfo::RunSystemInfoTool(seams);
}
