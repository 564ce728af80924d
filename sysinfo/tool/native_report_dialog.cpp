/*
 * Fills one of the wrapper's dialogs with a title, an edit box and two buttons, then gathers the
 * report and puts it in the box. The wrapper answers each added part with an id, and the ids kept
 * from building tell the press callback which button was meant: one copies the kept report, the
 * other sets the flag that is handed to the shared loop. Building comes first, then the loop;
 * destroying may be repeated, since it zeroes the ids.
 */
#include "sysinfo/tool/native_report_dialog.h"

#include "sysinfo/commons/native_dialog_loop.h"
#include "sysinfo/tool/tool_strings.h"

namespace orvyn::sysinfo {
namespace {

// The wrapper's own layout numbers; only the ids it answers mean anything to the tool.
constexpr int32_t kDialogWidth = 850;
constexpr int32_t kDialogKind = 8;
constexpr int32_t kTitleTextKind = 0;
constexpr int32_t kEditBoxWidth = 128;
constexpr int32_t kEditBoxHeight = 40;
constexpr int32_t kCopyButtonKind = 9;
constexpr int32_t kOkButtonKind = 8;

}  // namespace

NativeReportDialog::NativeReportDialog(platform::WrapperEntryPoints& wrapper,
                                       ClipboardWriter& clipboard,
                                       SystemInfoDialog::ReportGatherer gatherSystemReport)
    : m_wrapper(wrapper),
      m_clipboard(clipboard),
      m_gatherSystemReport(std::move(gatherSystemReport)) {}

NativeReportDialog::~NativeReportDialog() {
  DestroyNativeReportDialog();
}

void NativeReportDialog::BuildNativeReportDialog() {
  m_done = false;
  m_dialog = m_wrapper.TGDlgCreate(kDialogWidth, kDialogKind, 0);
  if (m_dialog == 0)
    return;
  m_wrapper.TGDlgAddTextW(m_dialog, kTitleTextKind, LoadLocalizedString(IDS_SYSINFO_TITLE), 0);
  m_editBox = m_wrapper.TGDlgAddEditBox(m_dialog, kEditBoxWidth, kEditBoxHeight);
  // The callback captures this object, so the object must outlive the dialog it is registered
  // with.
  auto onButton = [this](platform::WrapperItem id) { OnNativeReportButton(id); };
  if (m_editBox != 0)
    m_copyButton = m_wrapper.TGDlgAddButtonW(m_dialog, kCopyButtonKind,
                                             LoadLocalizedString(IDS_COPY_BUTTON), onButton, 0);
  if (m_copyButton != 0)
    m_okButton = m_wrapper.TGDlgAddButtonW(m_dialog, kOkButtonKind,
                                           LoadLocalizedString(IDS_OK_BUTTON), onButton, 0);
  // The OK button is tried only after the box and Copy got their ids, so a 0 here stands for a
  // failure of any of the three. Nothing has been gathered yet at this point.
  if (m_okButton == 0) {
    DestroyNativeReportDialog();
    return;
  }
  m_report = m_gatherSystemReport();
  std::u16string wide;
  m_report.ToWideString(wide);
  m_wrapper.TGDlgUpdateTextW(m_editBox, wide, 0);
}

void NativeReportDialog::OnNativeReportButton(platform::WrapperItem id) {
  // Ids of parts that do not exist are 0 too, so without this check a 0 could match one of them.
  if (id == 0)
    return;
  if (id == m_okButton)
    m_done = true;
  else if (id == m_copyButton)
    CopyReportToClipboard(m_report, m_clipboard);
}

void NativeReportDialog::RunNativeDialogLoop(platform::Sleeper& sleeper) {
  sysinfo::RunNativeDialogLoop(m_wrapper, m_dialog, m_done, sleeper);
}

void NativeReportDialog::DestroyNativeReportDialog() {
  if (m_dialog != 0)
    m_wrapper.TGDlgDestroy(m_dialog);
  m_dialog = 0;
  m_editBox = 0;
  m_copyButton = 0;
  m_okButton = 0;
}

}  // namespace orvyn::sysinfo
