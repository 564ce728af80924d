#pragma once
// The archive operations on the real file system and the game user folder of this user.
#include <optional>
#include <string>

#include "configbackup/archive/posix_backup_file_system.h"
#include "configbackup/tool/backup_tool_seams.h"

namespace orvyn::configbackup {

// The game user folder as a path, also when the folder does not exist yet; nothing when the
// Documents folder is unknown.
std::optional<std::string> GameUserFolderPath();

class GameArchiveOperations final : public ArchiveOperations {
 public:
  int WriteBackupArchive(const std::string& path) override;
  int RestoreBackupArchive(const std::string& path, bool overwriteAll) override;

 private:
  PosixBackupFileSystem m_fs;
};

}  // namespace orvyn::configbackup
