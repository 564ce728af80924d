#pragma once
// The tool's dialog on screen: a window of the platform's (so boxes, pickers and the wait cursor
// have it as their owner) holding GTK labels, buttons and the check box, top to bottom as the
// dialog lays them out. Every command goes to the dialog's logic through the window's procedure.
#include <cstdint>
#include <map>
#include <string>

#include "configbackup/tool/backup_dialog.h"
#include "platform/ui/messages.h"

typedef struct _GtkWidget GtkWidget;

namespace orvyn::configbackup {

class GtkBackupDialog : public BackupDialogView {
 public:
  GtkBackupDialog() = default;
  ~GtkBackupDialog() override;
  GtkBackupDialog(const GtkBackupDialog&) = delete;
  GtkBackupDialog& operator=(const GtkBackupDialog&) = delete;

  // Makes the window (false without a display) and runs the logic's OnInitDialog.
  bool Create(BackupDialog& logic);
  void Show();
  // Shows the dialog and serves it until the logic ends it; the result given to EndDialog.
  int32_t Run();
  bool IsEnded() const { return m_ended; }
  int32_t Result() const { return m_result; }

  // The controls by id, for tests that press them.
  GtkWidget* Control(int32_t controlId) const;

  void SetCaption(const std::u16string& text) override;
  void SetItemText(int32_t controlId, const std::u16string& text) override;
  void SetChecked(int32_t controlId, bool checked) override;
  bool IsChecked(int32_t controlId) override;
  void EndDialog(int32_t result) override;
  OwnerWindow Window() override { return m_window; }

 private:
  platform::LResult Procedure(uint32_t message, platform::WParam wParam);
  void Layout();

  BackupDialog* m_logic = nullptr;
  platform::WindowHandle m_window = platform::NULL_WINDOW;
  GtkWidget* m_box = nullptr;  // holds every control, inside the window
  std::map<int32_t, GtkWidget*> m_controls;
  bool m_ended = false;
  int32_t m_result = 0;
};

}  // namespace orvyn::configbackup
