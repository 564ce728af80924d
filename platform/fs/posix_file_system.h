#pragma once

#include "platform/fs/file_system.h"

namespace orvyn::platform::fs {

// The real file system: POSIX calls, links never followed except where Status is asked to.
class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, Access access, Disposition disposition,
           std::unique_ptr<FileHandle>& out) override;
  int Status(const std::string& path, bool followLinks, FileStatus& out) override;
  int SetMode(const std::string& path, uint32_t mode) override;
  int SetTimes(const std::string& path, int64_t accessTime, int64_t modifiedTime) override;
  int Unlink(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int MakeDirectory(const std::string& path) override;
  int RemoveDirectory(const std::string& path) override;
  int ListDirectory(const std::string& path, std::vector<DirEntry>& out) override;
  int SyncDirectory(const std::string& path) override;
  int ChangeDirectory(const std::string& path) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int CreateSymlink(const std::string& target, const std::string& linkPath) override;
  int QueryVolume(const std::string& path, VolumeInfo& out) override;
  void SleepMs(uint32_t milliseconds) override;
};

}  // namespace orvyn::platform::fs
