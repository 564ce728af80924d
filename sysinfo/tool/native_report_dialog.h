#pragma once
// The report in the wrapper's native dialog: a title, the report box, Copy and OK.
#include <functional>

#include "foundation/text/utf8_string.h"
#include "platform/core/clock.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/tool/report_dialog.h"

namespace orvyn::sysinfo {

class NativeReportDialog {
 public:
  NativeReportDialog(platform::WrapperEntryPoints& wrapper, ClipboardWriter& clipboard,
                     SystemInfoDialog::ReportGatherer gatherSystemReport);
  ~NativeReportDialog();
  NativeReportDialog(const NativeReportDialog&) = delete;
  NativeReportDialog& operator=(const NativeReportDialog&) = delete;

  // Builds the dialog and puts the report in it; a part that cannot be added destroys it again.
  void BuildNativeReportDialog();
  // OK ends the loop; Copy copies without a notice.
  void OnNativeReportButton(platform::WrapperItem id);
  void RunNativeDialogLoop(platform::Sleeper& sleeper);
  void DestroyNativeReportDialog();

  platform::WrapperItem Dialog() const { return m_dialog; }
  bool Done() const { return m_done; }

 private:
  platform::WrapperEntryPoints& m_wrapper;
  ClipboardWriter& m_clipboard;
  SystemInfoDialog::ReportGatherer m_gatherSystemReport;
  foundation::Utf8String m_report;
  platform::WrapperItem m_dialog = 0;
  platform::WrapperItem m_editBox = 0;
  platform::WrapperItem m_copyButton = 0;
  platform::WrapperItem m_okButton = 0;
  bool m_done = false;
};

}  // namespace orvyn::sysinfo
