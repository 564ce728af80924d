#pragma once
// The report dialog on screen: a GTK dialog with the read-only report box, Copy and OK, which
// hands every command to the dialog's logic and runs modally until that logic ends it.
#include <cstdint>
#include <string>

#include "sysinfo/tool/report_dialog.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkTextView GtkTextView;

namespace orvyn::sysinfo {

class GtkReportDialog : public ReportDialogView {
 public:
  GtkReportDialog();
  ~GtkReportDialog() override;
  GtkReportDialog(const GtkReportDialog&) = delete;
  GtkReportDialog& operator=(const GtkReportDialog&) = delete;

  // Builds the dialog for this logic and runs its OnInitDialog before showing it.
  void Create(SystemInfoDialog& logic);
  void Show();
  // Shows the dialog and serves it until the logic ends it; the result given to EndDialog.
  int32_t Run();
  bool IsEnded() const { return m_ended; }

  // The widgets, for tests that press them.
  GtkWidget* Window() const { return m_dialog; }
  GtkWidget* Button(int32_t controlId) const;
  GtkTextView* ReportBox() const { return m_textView; }

  void SetCaption(const std::u16string& text) override;
  void SetItemText(int32_t controlId, const std::u16string& text) override;
  std::u16string GetItemText(int32_t controlId) override;
  void ShowEndOfText(int32_t controlId) override;
  void EndDialog(int32_t result) override;

 private:
  SystemInfoDialog* m_logic = nullptr;
  GtkWidget* m_dialog = nullptr;
  GtkTextView* m_textView = nullptr;
  GtkWidget* m_copyButton = nullptr;
  GtkWidget* m_okButton = nullptr;
  bool m_ended = false;
  int32_t m_result = 0;
};

}  // namespace orvyn::sysinfo
