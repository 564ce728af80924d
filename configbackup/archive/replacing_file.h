#pragma once
// A new file that takes the place of a target only when it is complete: the bytes go to a
// temporary file in the target's folder, which is flushed to the disk and renamed over the target.
// Whatever fails, the target is the old file or the new one; an uncommitted file is removed. All
// of it happens through the held folder, never by a path.

#include <memory>
#include <string>

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

class ReplacingFile {
 public:
  explicit ReplacingFile(BackupFolder& folder) : m_folder(folder) {}
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file for the target of that name in the folder; 0 or an errno value.
  int Create(const std::string& targetName);
  BackupFile& File() { return *m_file; }

  // Flushes, closes, gives the file the times when asked (as far as the system lets it) and
  // renames it over the target; 0 or an errno value (the file is then removed).
  int Commit(const FileTimes* times = nullptr);
  void Discard();

 private:
  BackupFolder& m_folder;
  std::unique_ptr<BackupFile> m_file;
  std::string m_name;
  std::string m_target;
};

}  // namespace orvyn::configbackup
