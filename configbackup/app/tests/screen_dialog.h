#pragma once
// The tool's dialog on this system's screen as the window tests drive it: GTK on Linux, the
// system's own dialog on Windows, over the same logic and actions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "configbackup/tool/backup_actions.h"
#include "configbackup/tool/backup_dialog.h"
#include "platform/ui/geometry.h"

namespace orvyn::configbackup::testing {

class ScreenDialog {
 public:
  explicit ScreenDialog(BackupActions& actions);
  ~ScreenDialog();
  ScreenDialog(const ScreenDialog&) = delete;
  ScreenDialog& operator=(const ScreenDialog&) = delete;

  // Why no dialog can be shown here, or nothing when it can.
  static std::optional<std::string> Unavailable();

  // Makes the dialog, still hidden, and runs the logic's start; false when it cannot be made.
  bool Create();
  // Shows the dialog laid out for its texts.
  void Show();

  std::string Title() const;
  std::string ControlText(int32_t controlId) const;
  // The control's frame in the dialog's content, nothing when it is missing or not shown.
  std::optional<platform::Rect> ShownControlFrame(int32_t controlId) const;
  // The dialog's content in its own coordinates.
  platform::Rect ContentFrame() const;
  bool IsChecked(int32_t controlId);
  bool IsShown() const;

  // Clicks the button (or the check box) and handles all that the click brings.
  void Click(int32_t controlId);
  // Closes the dialog from its frame's close box.
  void PressCloseBox();
  // Runs the dialog's own loop, Escape pressed in the control once it runs, until the logic ends
  // it: the result. Should the key do nothing, OK ends the loop after a bound, which the test then
  // sees as the wrong result.
  int32_t RunPressingEscapeIn(int32_t controlId);

  bool IsEnded() const;
  int32_t Result() const;
  OwnerWindow Window();

  // A picture of the screen for a person to look at, when the run asks for one.
  void SaveScreenshot(const std::string& name);

 private:
  // Each system's: Escape handed to the control once the dialog's loop runs, and the loop.
  void PressEscapeOnceRunning(int32_t controlId);
  int32_t RunLoop();

  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace orvyn::configbackup::testing
