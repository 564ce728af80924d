#pragma once
// The logic of the report dialog: its texts at start, the report in the read-only box with
// CR-LF line ends, Copy (the report alone to the clipboard, then a notice in the box) and OK.
// The window itself is a view the shell provides.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/text/utf8_string.h"

namespace orvyn::sysinfo {

inline constexpr int32_t IDD_SYSTEM_INFO = 101;
inline constexpr int32_t IDI_SYSINFO_ICON = 103;
inline constexpr int32_t IDC_REPORT_EDIT = 1001;
inline constexpr int32_t IDC_COPY_TO_CLIPBOARD = 1002;
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;

// The notice each Copy adds to the box, the same in every UI language.
inline constexpr char16_t COPIED_NOTICE[] = u"\r\nクリップボードにコピーしました。\r\n";

class ReportDialogView {
 public:
  virtual ~ReportDialogView() = default;
  virtual void SetCaption(const std::u16string& text) = 0;
  virtual void SetItemText(int32_t controlId, const std::u16string& text) = 0;
  virtual std::u16string GetItemText(int32_t controlId) = 0;
  // Puts the caret at the end of the box's text and scrolls it into view.
  virtual void ShowEndOfText(int32_t controlId) = 0;
  virtual void EndDialog(int32_t result) = 0;
};

class ClipboardWriter {
 public:
  virtual ~ClipboardWriter() = default;
  // Replaces the clipboard's text; false when the clipboard could not be had.
  virtual bool SetText(const std::u16string& text) = 0;
};

// A carriage return before every line feed.
std::u16string ConvertLfToCrLf(const std::u16string& text);

// Puts the report (line feeds alone) on the clipboard; true when it is there.
bool CopyReportToClipboard(const foundation::Utf8String& report, ClipboardWriter& clipboard);

class SystemInfoDialog {
 public:
  using ReportGatherer = std::function<foundation::Utf8String()>;

  SystemInfoDialog(ReportDialogView& view, ClipboardWriter& clipboard,
                   ReportGatherer gatherSystemReport);

  // Sets the texts of the UI language, gathers the report and shows it; the dialog appears only
  // after this returns.
  void OnInitDialog();
  // OK and Cancel end the dialog with 0; Copy copies.
  void OnCommand(int32_t id);
  // The close box ends the dialog as Cancel does.
  void OnClose();

  // Copies the report; with the dialog, a notice goes to the end of the box.
  void CopyReportToClipboard();
  void AppendCopiedNotice();
  foundation::Utf8String GetReportText() const { return m_report; }

 private:
  void SetLocalizedItemText(int32_t controlId, uint32_t baseId);

  ReportDialogView& m_view;
  ClipboardWriter& m_clipboard;
  ReportGatherer m_gatherSystemReport;
  foundation::Utf8String m_report;
};

}  // namespace orvyn::sysinfo
