#pragma once
// The tool's seams on the platform: its file pickers, its boxes (answered from a script where the
// environment names one) and the wait cursor over its window.
#include <memory>

#include "configbackup/tool/backup_tool_seams.h"
#include "platform/dialogs/wait_cursor.h"

namespace orvyn::configbackup {

// The "*.fea" pickers with the preset name; saving asks before a file is replaced, opening takes
// only an existing file. Each starts in the folder of the archive chosen last, while that is
// there, else in the player's Documents folder (else the home folder above it): never in the
// working folder of whoever started the tool.
class ScreenArchivePicker final : public ArchivePicker {
 public:
  std::optional<std::string> PickArchive(OwnerWindow owner, PickerMode mode,
                                         const std::u16string& title) override;

 private:
  std::string m_lastFolder;
};

class PlatformToolBoxes final : public ToolBoxes {
 public:
  bool Confirm(OwnerWindow owner, const std::u16string& text, const std::u16string& caption,
               BoxTextIds ids) override;
  void Notify(OwnerWindow owner, const std::u16string& text, const std::u16string& caption,
              BoxTextIds ids) override;
};

class PlatformWaitCursor final : public WaitCursor {
 public:
  void Begin(OwnerWindow owner) override;
  void End() override;

 private:
  std::unique_ptr<platform::ScopedWaitCursor> m_cursor;
};

}  // namespace orvyn::configbackup
