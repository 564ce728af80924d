/*
 * Forwards both archive operations to the free functions of the same names, pairing the file
 * system member with a user folder that is looked up anew on each call.
 */
#include "configbackup/tool/game_archive_operations.h"

#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/exact_utf8.h"
#include "sysinfo/commons/game_user_folder.h"

namespace orvyn::configbackup {

std::optional<std::string> GameUserFolderPath() {
  std::u16string folder;
  sysinfo::GetGameUserFolder(folder);
  if (folder.empty())
    return std::nullopt;
  return ExactUtf8FromUtf16(folder);
}

int GameArchiveOperations::WriteBackupArchive(const std::string& path) {
  // The qualified name is needed: without it the lookup would stop at this member and not reach
  // the free function.
  return configbackup::WriteBackupArchive(BackupPlace{m_fs, GameUserFolderPath()}, path);
}

int GameArchiveOperations::RestoreBackupArchive(const std::string& path, bool overwriteAll) {
  return configbackup::RestoreBackupArchive(BackupPlace{m_fs, GameUserFolderPath()}, path,
                                            overwriteAll);
}

}  // namespace orvyn::configbackup
