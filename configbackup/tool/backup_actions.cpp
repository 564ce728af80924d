/*
 * Runs a backup or a restore as one fixed sequence: pick a path, ask for confirmation, do the work
 * under the wait cursor, then show a success or an error box. The picker, boxes, cursor and
 * archive operations are reached through m_seams, so this code holds only the order of steps and
 * the choice of texts. Cancelling at either question ends the action with 0 before the archive
 * operation is called.
 */
#include "configbackup/tool/backup_actions.h"

#include "configbackup/tool/tool_strings.h"
#include "platform/core/wide_text.h"

namespace orvyn::configbackup {
namespace {

// Indexed directly by the result code, so the order must follow the codes: 2 gives
// IDS_ERROR_CREATE_ARCHIVE. Entry 0 only fills the slot of success.
constexpr uint32_t kErrorTextBaseIds[] = {IDS_ERROR_CAPTION,        IDS_ERROR_NO_USER_FOLDER,
                                          IDS_ERROR_CREATE_ARCHIVE, IDS_ERROR_OPEN_ARCHIVE,
                                          IDS_ERROR_NO_CHARACTER,   IDS_ERROR_CORRUPT_ARCHIVE,
                                          IDS_ERROR_WRITE_SETTINGS};

// The boxes receive these ids along with the finished texts, so both have to be derived from the
// same base ids.
BoxTextIds IdsOf(uint32_t textBaseId, uint32_t captionBaseId) {
  return BoxTextIds{static_cast<int32_t>(LocalizedStringId(textBaseId)),
                    static_cast<int32_t>(LocalizedStringId(captionBaseId))};
}

// Ties End to the scope, so the cursor is also restored when the archive operation throws. Copying
// is disabled because a copy would call End a second time for one Begin.
class ScopedWait {
 public:
  ScopedWait(WaitCursor& cursor, OwnerWindow owner) : m_cursor(cursor) { m_cursor.Begin(owner); }
  ~ScopedWait() { m_cursor.End(); }
  ScopedWait(const ScopedWait&) = delete;
  ScopedWait& operator=(const ScopedWait&) = delete;

 private:
  WaitCursor& m_cursor;
};

uint32_t ErrorTextBaseId(int code) {
  // A code outside the table, such as -1 or 7, falls back to the general caption text; the number
  // in brackets still tells it apart.
  if (code < 0 || code >= static_cast<int>(std::size(kErrorTextBaseIds)))
    return IDS_ERROR_CAPTION;
  return kErrorTextBaseIds[code];
}

}  // namespace

std::u16string FormatWithPath(const std::u16string& text, const std::string& path) {
  // The path is UTF-8 on both systems; what does not decode is shown as a replacement.
  const std::u16string widePath = platform::Utf8ToUtf16(path);
  std::u16string formatted = text;
  // The search runs once, before the path is inserted, so a "%s" within the path stays as it is. A
  // text without the marker is returned unchanged.
  const size_t at = formatted.find(u"%s");
  if (at != std::u16string::npos)
    formatted.replace(at, 2, widePath);
  return formatted;
}

std::u16string BackupErrorText(int code) {
  const std::string number = std::to_string(code);
  // The number consists of ASCII digits and perhaps a minus sign, so widening it char by char
  // gives valid UTF-16. Code 2 ends the text with " [2]".
  return LoadLocalizedString(ErrorTextBaseId(code)) + u" [" +
         std::u16string(number.begin(), number.end()) + u"]";
}

int BackupActions::DoBackup(OwnerWindow owner) {
  const std::optional<std::string> path = m_seams.picker.PickArchive(
      owner, PickerMode::Save, LoadLocalizedString(IDS_SAVE_PICKER_TITLE));
  if (!path)
    return 0;
  if (!m_seams.boxes.Confirm(owner, FormatWithPath(LoadLocalizedString(IDS_BACKUP_CONFIRM), *path),
                             LoadLocalizedString(IDS_BACKUP_CONFIRM_CAPTION),
                             IdsOf(IDS_BACKUP_CONFIRM, IDS_BACKUP_CONFIRM_CAPTION))) {
    return 0;
  }
  int result;
  {
    // The inner block ends the wait cursor before any result box opens.
    ScopedWait wait(m_seams.waitCursor, owner);
    result = m_seams.archive.WriteBackupArchive(*path);
  }
  if (result != 0) {
    ShowBackupError(owner, result);
    return 0;
  }
  m_seams.boxes.Notify(owner, FormatWithPath(LoadLocalizedString(IDS_BACKUP_DONE), *path),
                       LoadLocalizedString(IDS_BACKUP_DONE_CAPTION),
                       IdsOf(IDS_BACKUP_DONE, IDS_BACKUP_DONE_CAPTION));
  return 1;
}

int BackupActions::DoRestore(OwnerWindow owner,
                             const std::function<bool()>& noOverwriteOlderChecked) {
  const std::optional<std::string> path = m_seams.picker.PickArchive(
      owner, PickerMode::Open, LoadLocalizedString(IDS_OPEN_PICKER_TITLE));
  if (!path)
    return 0;
  // Read before the confirmation, so the answer given there applies to this value.
  const bool overwriteAll = !noOverwriteOlderChecked();
  if (!m_seams.boxes.Confirm(owner, FormatWithPath(LoadLocalizedString(IDS_RESTORE_CONFIRM), *path),
                             LoadLocalizedString(IDS_RESTORE_CONFIRM_CAPTION),
                             IdsOf(IDS_RESTORE_CONFIRM, IDS_RESTORE_CONFIRM_CAPTION))) {
    return 0;
  }
  int result;
  {
    ScopedWait wait(m_seams.waitCursor, owner);
    result = m_seams.archive.RestoreBackupArchive(*path, overwriteAll);
  }
  if (result != 0) {
    ShowBackupError(owner, result);
    return 0;
  }
  m_seams.boxes.Notify(owner, FormatWithPath(LoadLocalizedString(IDS_RESTORE_DONE), *path),
                       LoadLocalizedString(IDS_RESTORE_DONE_CAPTION),
                       IdsOf(IDS_RESTORE_DONE, IDS_RESTORE_DONE_CAPTION));
  return 1;
}

void BackupActions::ShowBackupError(OwnerWindow owner, int code) {
  // The ids name the text without its bracketed number, which only the finished string contains.
  m_seams.boxes.Notify(owner, BackupErrorText(code), LoadLocalizedString(IDS_ERROR_CAPTION),
                       IdsOf(ErrorTextBaseId(code), IDS_ERROR_CAPTION));
}

}  // namespace orvyn::configbackup
