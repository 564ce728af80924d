#pragma once
// The archive's file operations on the real file system, through the platform's file-system seam
// (so the platform's fault-injecting file system reaches them in tests).

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

class PosixBackupFileSystem final : public BackupFileSystem {
 public:
  int ListFolder(const std::string& path, std::vector<FolderEntry>& out) override;
  int GetInfo(const std::string& path, EntryInfo& out) override;
  int Open(const std::string& path, OpenMode mode, std::unique_ptr<BackupFile>& out) override;
  int MakeFolders(const std::string& path) override;
  int SetTimes(const std::string& path, const FileTimes& times) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RemoveFile(const std::string& path) override;
};

}  // namespace orvyn::configbackup
