#include "configbackup/tool/game_archive_operations.h"

#include "configbackup/archive/backup_archive.h"
#include "platform/core/ansi_code_page.h"
#include "sysinfo/commons/game_user_folder.h"

namespace orvyn::configbackup {

std::optional<std::string> GameUserFolderPath() {
  std::u16string folder;
  sysinfo::GetGameUserFolder(folder);
  std::string path;
  if (folder.empty() || !platform::Utf16ToAnsi(folder, true, path))
    return std::nullopt;
  return path;
}

int GameArchiveOperations::WriteBackupArchive(const std::string& path) {
  return configbackup::WriteBackupArchive(BackupPlace{m_fs, GameUserFolderPath()}, path);
}

int GameArchiveOperations::RestoreBackupArchive(const std::string& path, bool overwriteAll) {
  return configbackup::RestoreBackupArchive(BackupPlace{m_fs, GameUserFolderPath()}, path,
                                            overwriteAll);
}

}  // namespace orvyn::configbackup
