#pragma once

// A file system that passes every call to another one (the real one by default) and fails,
// shortens or refuses the calls that its rules name. It records the waits of retry loops instead of
// sleeping, so tests of retries run without waiting.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"

namespace orvyn::platform::fs {

enum class FsOp {
  Open,
  Read,
  Write,
  Seek,
  Sync,
  GetSize,
  Close,
  Status,
  SetMode,
  SetTimes,
  Unlink,
  Rename,
  RenameNoReplace,
  MakeDirectory,
  RemoveDirectory,
  ListDirectory,
  SyncDirectory,
  ChangeDirectory,
  ReadLink,
  CreateSymlink,
  QueryVolume,
  SetSize,
  // OpenFolderBeneath and a handle's OpenFolder; the handle's other calls count as Open, Status,
  // Rename, Unlink, ListDirectory and RemoveDirectory.
  OpenFolder,
  ResolvePath,
  FindMountPoint,
};

struct FaultRule {
  FsOp op = FsOp::Open;
  // Empty: any path. Handle operations match the path opened; renames match either path.
  std::string pathContains;
  int error = 0;   // errno to fail with; 0 lets the call through (maybe shortened)
  int skip = 0;    // matching calls let through before the rule applies
  int times = -1;  // matching calls the rule applies to after the skipped ones; -1: all
  size_t maxBytes = std::numeric_limits<size_t>::max();  // Read/Write move at most this many
  // The process ends at once at the matching call, before it happens, as if it were killed
  // there (exit code 137): what a kill at that moment leaves on the disk.
  bool endsProcess = false;
  // Write only: the rule takes only writes that reach past this byte of the file, wherever the
  // writes before them were cut.
  std::optional<uint64_t> pastByte;
  // Runs at the matching call, just before the call itself goes on (outside the object's lock):
  // what another process might do at that very moment.
  std::function<void()> before;

  static FaultRule Fail(FsOp op, int error, std::string pathContains = {}, int times = -1,
                        int skip = 0) {
    FaultRule rule;
    rule.op = op;
    rule.error = error;
    rule.pathContains = std::move(pathContains);
    rule.times = times;
    rule.skip = skip;
    return rule;
  }
  static FaultRule EndProcess(FsOp op, std::string pathContains, int skip = 0) {
    FaultRule rule;
    rule.op = op;
    rule.pathContains = std::move(pathContains);
    rule.skip = skip;
    rule.endsProcess = true;
    return rule;
  }
  static FaultRule FailWritesPast(uint64_t byte, int error, std::string pathContains) {
    FaultRule rule = Fail(FsOp::Write, error, std::move(pathContains));
    rule.pastByte = byte;
    return rule;
  }
  // The action runs once, at the first matching call after the skipped ones.
  static FaultRule RunBefore(FsOp op, std::string pathContains, std::function<void()> action,
                             int skip = 0) {
    FaultRule rule;
    rule.op = op;
    rule.pathContains = std::move(pathContains);
    rule.before = std::move(action);
    rule.times = 1;
    rule.skip = skip;
    return rule;
  }
  static FaultRule Shorten(FsOp op, size_t maxBytes, std::string pathContains = {}) {
    FaultRule rule;
    rule.op = op;
    rule.maxBytes = maxBytes;
    rule.pathContains = std::move(pathContains);
    return rule;
  }
};

class FaultyFileSystem final : public FileSystem {
 public:
  FaultyFileSystem();
  explicit FaultyFileSystem(FileSystem& base);

  void AddRule(const FaultRule& rule);
  void ClearRules();
  // Bytes that writes may still add in total; past it a write is cut short, then fails ENOSPC.
  void SetWriteBudget(uint64_t bytes);
  // Windows keeps a file whose read-only attribute is set from being deleted, replaced or opened
  // for writing, whoever asks; the root user on Linux is not stopped. This makes such a file
  // (no owner write bit) refuse those calls with EACCES.
  void SetReadOnlyIsEnforced(bool enforced);
  void SetVolume(const VolumeInfo& volume);
  // The mount point FindMountPoint answers for every path from now on.
  void SetMountPoint(const std::string& mountPoint);

  std::vector<uint32_t> Sleeps() const;
  int CallCount(FsOp op, const std::string& pathContains = std::string()) const;
  // Bytes written through the handles of the paths that contain the text.
  uint64_t BytesWritten(const std::string& pathContains = std::string()) const;

#include "platform/fs/file_system_overrides.inc"

  // Used by the handles this object hands out.
  struct Decision {
    int error = 0;
    size_t maxBytes = std::numeric_limits<size_t>::max();
  };
  // writeEnd: for a write, the byte of the file it ends at.
  Decision Decide(FsOp op, const std::string& path, uint64_t writeEnd = 0);
  size_t TakeWriteBudget(size_t wanted);
  void NoteWritten(const std::string& path, uint64_t bytes);
  bool IsEnforcedReadOnly(const std::string& path);
  FileSystem& Base() {
    return m_base;
  }

 private:
  struct ActiveRule {
    FaultRule rule;
    int seen = 0;
  };
  struct Call {
    FsOp op;
    std::string path;
  };

  // Decide's rules under the lock; the actions to run before the call are added to the list.
  Decision DecideLocked(FsOp op, const std::string& path, uint64_t writeEnd,
                        std::vector<std::function<void()>>& actions);

  FileSystem& m_base;
  mutable std::mutex m_mutex;
  std::vector<ActiveRule> m_rules;
  std::vector<Call> m_calls;
  std::map<std::string, uint64_t> m_written;
  std::vector<uint32_t> m_sleeps;
  std::optional<uint64_t> m_writeBudget;
  std::optional<VolumeInfo> m_volume;
  std::optional<std::string> m_mountPoint;
  bool m_enforceReadOnly = false;
};

}  // namespace orvyn::platform::fs
