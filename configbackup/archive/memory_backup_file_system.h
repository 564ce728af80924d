#pragma once
// An in-memory file system for tests of the archive: folders, files with their three times, other
// entries (links, pipes) that the archive must leave alone, and the faults a disk can show.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

class MemoryBackupFileSystem final : public BackupFileSystem {
 public:
  struct Node {
    EntryType type = EntryType::File;
    std::string contents;
    FileTimes times;
  };

  MemoryBackupFileSystem();

  // Test set-up and inspection; folders are made with their parents.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& contents, const FileTimes& times = {});
  void AddOther(const std::string& path);
  std::optional<std::string> FileContents(const std::string& path) const;
  std::optional<FileTimes> TimesOf(const std::string& path) const;
  bool Exists(const std::string& path) const;
  // Every path below the folder (files, folders and others), sorted.
  std::vector<std::string> PathsUnder(const std::string& folder) const;

  // The time that files written from now on get as their three times.
  void SetNow(FileTime now) { m_now = now; }
  // Opens of paths that contain the text fail with the error.
  void FailOpens(const std::string& pathContains, int error);
  // Reads of paths that contain the text fail once this many bytes of the file were read.
  void FailReads(const std::string& pathContains, uint64_t afterBytes, int error);
  // Bytes that writes may still add in total; past it a write fails with ENOSPC.
  void SetWriteBudget(uint64_t bytes) { m_writeBudget = bytes; }
  void FailRenames(int error) { m_renameError = error; }

  int OpenFolder(const std::string& path, std::unique_ptr<BackupFolder>& out) override;
  int ListFolder(const std::string& path, std::vector<FolderEntry>& out) override;
  int GetInfo(const std::string& path, EntryInfo& out) override;
  int Open(const std::string& path, OpenMode mode, std::unique_ptr<BackupFile>& out) override;
  int MakeFolders(const std::string& path) override;

  // Used by the files and folders this object hands out.
  bool TakeWriteBudget(uint64_t bytes);
  FileTime Now() const { return m_now; }
  int SetTimes(const std::string& path, const FileTimes& times);
  int Rename(const std::string& from, const std::string& to);
  int RemoveFile(const std::string& path);

 private:
  struct ReadFault {
    std::string pathContains;
    uint64_t afterBytes;
    int error;
  };

  bool ParentIsFolder(const std::string& path) const;

  std::map<std::string, std::shared_ptr<Node>> m_nodes;
  std::vector<std::pair<std::string, int>> m_openFaults;
  std::vector<ReadFault> m_readFaults;
  std::optional<uint64_t> m_writeBudget;
  int m_renameError = 0;
  FileTime m_now = 0;
};

}  // namespace orvyn::configbackup
