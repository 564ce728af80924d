#pragma once
// The tool's two actions and its error box: pick an archive, confirm, run the archive operation
// under the wait cursor, and report how it went.
#include <functional>
#include <string>

#include "configbackup/tool/backup_tool_seams.h"

namespace orvyn::configbackup {

// The text with its first "%s" replaced by the path; the path is never read as a format.
std::u16string FormatWithPath(const std::u16string& text, const std::string& path);
// The error box's text: the code's text, a blank and the code in brackets.
std::u16string BackupErrorText(int code);

class BackupActions {
 public:
  explicit BackupActions(const BackupToolSeams& seams) : m_seams(seams) {}

  // 1 when an archive was written, else 0.
  int DoBackup(OwnerWindow owner);
  // 1 when an archive was restored, else 0. The check box is read once the archive is chosen;
  // every character is overwritten exactly when it is not checked.
  int DoRestore(OwnerWindow owner, const std::function<bool()>& noOverwriteOlderChecked);
  void ShowBackupError(OwnerWindow owner, int code);

 private:
  BackupToolSeams m_seams;
};

}  // namespace orvyn::configbackup
