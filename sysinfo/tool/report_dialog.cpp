/*
 * Runs the report dialog against a view and a clipboard it is given. The start gathers the report
 * and keeps it with single line feeds; the box gets a converted copy, while Copy sends the kept
 * text, so notices in the box do not reach the clipboard. OnInitDialog has to come before a Copy,
 * which would otherwise send a report that was not gathered yet.
 */
#include "sysinfo/tool/report_dialog.h"

#include "sysinfo/tool/tool_strings.h"

namespace orvyn::sysinfo {

std::u16string ConvertLfToCrLf(const std::u16string& text) {
  std::u16string converted;
  // At worst every unit is a line feed and doubles, as "\n\n" grows from 2 units to 4, so the
  // appends below need no further allocation.
  converted.reserve(text.size() * 2 + 1);
  for (char16_t c : text) {
    if (c == u'\n')
      converted += u'\r';
    converted += c;
  }
  return converted;
}

bool CopyReportToClipboard(const foundation::Utf8String& report, ClipboardWriter& clipboard) {
  std::u16string text;
  report.ToWideString(text);
  return clipboard.SetText(text);
}

SystemInfoDialog::SystemInfoDialog(ReportDialogView& view, ClipboardWriter& clipboard,
                                   ReportGatherer gatherSystemReport)
    : m_view(view), m_clipboard(clipboard), m_gatherSystemReport(std::move(gatherSystemReport)) {}

void SystemInfoDialog::SetLocalizedItemText(int32_t controlId, uint32_t baseId) {
  m_view.SetItemText(controlId, LoadLocalizedString(baseId));
}

void SystemInfoDialog::OnInitDialog() {
  m_view.SetCaption(LoadLocalizedString(IDS_SYSINFO_TITLE));
  SetLocalizedItemText(IDC_COPY_TO_CLIPBOARD, IDS_COPY_BUTTON);
  SetLocalizedItemText(IDOK, IDS_OK_BUTTON);
  m_report = m_gatherSystemReport();
  std::u16string wide;
  m_report.ToWideString(wide);
  m_view.SetItemText(IDC_REPORT_EDIT, ConvertLfToCrLf(wide));
}

void SystemInfoDialog::OnCommand(int32_t id) {
  if (id == IDOK || id == IDCANCEL)
    m_view.EndDialog(0);
  else if (id == IDC_COPY_TO_CLIPBOARD)
    CopyReportToClipboard();
}

void SystemInfoDialog::OnClose() {
  OnCommand(IDCANCEL);
}

void SystemInfoDialog::CopyReportToClipboard() {
  // A copy that did not happen must not say it did.
  if (!sysinfo::CopyReportToClipboard(m_report, m_clipboard))
    return;
  // The notice goes in first, since the end to scroll to is the one behind it.
  AppendCopiedNotice();
  m_view.ShowEndOfText(IDC_REPORT_EDIT);
}

void SystemInfoDialog::AppendCopiedNotice() {
  // The whole text, however long: the notice always lands at its end.
  std::u16string text = m_view.GetItemText(IDC_REPORT_EDIT);
  // The notice brings its own CR-LF, so the text is not converted again.
  text += COPIED_NOTICE;
  m_view.SetItemText(IDC_REPORT_EDIT, text);
}

}  // namespace orvyn::sysinfo
