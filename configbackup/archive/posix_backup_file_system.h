#pragma once
// The archive's file operations on the real file system, through the platform's file-system seam
// (so the platform's fault-injecting file system reaches them in tests).

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

class PosixBackupFileSystem final : public BackupFileSystem {
 public:
  int OpenFolder(const std::string& path, std::unique_ptr<BackupFolder>& out) override;
  int ListFolder(const std::string& path, std::vector<FolderEntry>& out) override;
  int GetInfo(const std::string& path, EntryInfo& out) override;
  int Open(const std::string& path, OpenMode mode, std::unique_ptr<BackupFile>& out) override;
  int MakeFolders(const std::string& path) override;
};

}  // namespace orvyn::configbackup
