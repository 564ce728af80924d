/*
 * Puts a layer of test rules over another FileSystem. File operations ask Decide, which logs the
 * call, matches it against the rules and answers with an error or a byte limit, before the result
 * goes back to the caller. Files and folders opened here come back in wrappers that ask the same
 * owner, so rules, log and write budget are shared, and the owner must outlive them. One mutex
 * guards that shared state; it is released before the base file system or a rule's action runs.
 */
#include "platform/fs/faulty_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace orvyn::platform::fs {
namespace {

// Octal, the owner's write bit: a mode of 0444 has it clear and counts as read-only, 0644 has it
// set.
constexpr uint32_t kOwnerWrite = 0200;

// An open file of the owner. It keeps the path it was opened with, so rules and byte counts go on
// using that name after a rename.
class FaultyFileHandle final : public FileHandle {
 public:
  FaultyFileHandle(FaultyFileSystem& owner, std::string path, std::unique_ptr<FileHandle> inner)
      : m_owner(owner), m_path(std::move(path)), m_inner(std::move(inner)) {}

  int Read(void* buffer, size_t count, size_t& done) override {
    done = 0;
    auto decision = m_owner.Decide(FsOp::Read, m_path);
    if (decision.error != 0)
      return decision.error;
    // Without a shortening rule maxBytes is the largest size_t, so the whole count goes through.
    return m_inner->Read(buffer, std::min(count, decision.maxBytes), done);
  }

  int Write(const void* buffer, size_t count, size_t& done) override {
    done = 0;
    // The position is needed for pastByte rules. It is asked of the inner handle, so this seek is
    // neither logged nor matched by a rule; if it fails, the write is taken to start at 0.
    int64_t position = 0;
    if (m_inner->Seek(0, SeekOrigin::Current, position) != 0)
      position = 0;
    // At position 100 a write of 50 bytes ends at 150: a rule with pastByte 149 takes it, one with
    // 150 does not.
    auto decision = m_owner.Decide(FsOp::Write, m_path, static_cast<uint64_t>(position) + count);
    if (decision.error != 0)
      return decision.error;
    size_t wanted = std::min(count, decision.maxBytes);
    // The budget comes after the rules, so a write that a rule fails costs nothing and a shortened
    // one is charged only for its shortened length.
    size_t allowed = m_owner.TakeWriteBudget(wanted);
    // A write of zero bytes still goes through on a spent budget; only one that wanted bytes and
    // got none is refused.
    if (allowed == 0 && wanted > 0)
      return ENOSPC;
    const int rc = m_inner->Write(buffer, allowed, done);
    // Counts what the inner handle says it moved, even when it also reports an error.
    m_owner.NoteWritten(m_path, done);
    return rc;
  }

  int Seek(int64_t offset, SeekOrigin origin, int64_t& position) override {
    auto decision = m_owner.Decide(FsOp::Seek, m_path);
    if (decision.error != 0)
      return decision.error;
    return m_inner->Seek(offset, origin, position);
  }

  int Sync() override {
    auto decision = m_owner.Decide(FsOp::Sync, m_path);
    if (decision.error != 0)
      return decision.error;
    return m_inner->Sync();
  }

  int GetSize(uint64_t& size) override {
    auto decision = m_owner.Decide(FsOp::GetSize, m_path);
    if (decision.error != 0)
      return decision.error;
    return m_inner->GetSize(size);
  }

  int SetSize(uint64_t size) override {
    auto decision = m_owner.Decide(FsOp::SetSize, m_path);
    if (decision.error != 0)
      return decision.error;
    return m_inner->SetSize(size);
  }

  int OpenAgainForReading(std::unique_ptr<FileHandle>& out) override {
    out.reset();
    // Matched as another Open of the same path. The new handle is wrapped too, so reads through it
    // still meet the rules.
    auto decision = m_owner.Decide(FsOp::Open, m_path);
    if (decision.error != 0)
      return decision.error;
    std::unique_ptr<FileHandle> inner;
    const int rc = m_inner->OpenAgainForReading(inner);
    if (rc != 0)
      return rc;
    out = std::make_unique<FaultyFileHandle>(m_owner, m_path, std::move(inner));
    return 0;
  }

  int Close() override {
    // A repeated Close answers 0 and is neither logged nor matched. The flag is set before the
    // inner close, so a failed close is not tried again.
    if (m_closed)
      return 0;
    m_closed = true;
    // The inner handle is closed whatever the rules say, so an injected error does not leave the
    // file open. That error takes the place of the inner result.
    int rc = m_inner->Close();
    auto decision = m_owner.Decide(FsOp::Close, m_path);
    return decision.error != 0 ? decision.error : rc;
  }

 private:
  FaultyFileSystem& m_owner;
  std::string m_path;
  std::unique_ptr<FileHandle> m_inner;
  bool m_closed = false;
};

// An open folder of the owner. Names are joined to m_path only to give the rules a path to match;
// the inner handle gets the bare name.
class FaultyFolderHandle final : public FolderHandle {
 public:
  FaultyFolderHandle(FaultyFileSystem& owner, std::string path, std::unique_ptr<FolderHandle> inner)
      : m_owner(owner), m_path(std::move(path)), m_inner(std::move(inner)) {}

  int Open(const std::string& name, Access access, Disposition disposition,
           std::unique_ptr<FileHandle>& out) override {
    out.reset();
    const std::string path = PathOf(name);
    auto decision = m_owner.Decide(FsOp::Open, path);
    if (decision.error != 0)
      return decision.error;
    // Must come before the inner open, because CreateAlways would already have emptied the file.
    if (access != Access::Read && m_owner.IsEnforcedReadOnly(path))
      return EACCES;
    std::unique_ptr<FileHandle> inner;
    int rc = m_inner->Open(name, access, disposition, inner);
    if (rc != 0)
      return rc;
    out = std::make_unique<FaultyFileHandle>(m_owner, path, std::move(inner));
    return 0;
  }

  int Status(const std::string& name, FileStatus& out) override {
    auto decision = m_owner.Decide(FsOp::Status, PathOf(name));
    if (decision.error != 0) {
      // An injected failure leaves a default status, of kind Missing, not the values of an earlier
      // call.
      out = FileStatus{};
      return decision.error;
    }
    return m_inner->Status(name, out);
  }

  int Rename(const std::string& from, const std::string& to) override {
    // One rename is one logged call. Both paths stand in one string so that text from either
    // matches, and the line break keeps a search text from matching across the join.
    auto decision = m_owner.Decide(FsOp::Rename, PathOf(from) + "\n" + PathOf(to));
    return decision.error != 0 ? decision.error : m_inner->Rename(from, to);
  }

  int Unlink(const std::string& name) override {
    const std::string path = PathOf(name);
    auto decision = m_owner.Decide(FsOp::Unlink, path);
    if (decision.error != 0)
      return decision.error;
    if (m_owner.IsEnforcedReadOnly(path))
      return EACCES;
    return m_inner->Unlink(name);
  }

  int OpenFolder(const std::string& name, std::unique_ptr<FolderHandle>& out) override {
    out.reset();
    const std::string path = PathOf(name);
    auto decision = m_owner.Decide(FsOp::OpenFolder, path);
    if (decision.error != 0)
      return decision.error;
    std::unique_ptr<FolderHandle> inner;
    int rc = m_inner->OpenFolder(name, inner);
    if (rc != 0)
      return rc;
    // The joined path goes along, so a rule can name entries at any depth: "/d", then "a", then
    // "b" is matched as "/d/a/b".
    out = std::make_unique<FaultyFolderHandle>(m_owner, path, std::move(inner));
    return 0;
  }

  int List(std::vector<DirEntry>& out) override {
    auto decision = m_owner.Decide(FsOp::ListDirectory, m_path);
    if (decision.error != 0) {
      out.clear();
      return decision.error;
    }
    return m_inner->List(out);
  }

  int RemoveFolder(const std::string& name) override {
    auto decision = m_owner.Decide(FsOp::RemoveDirectory, PathOf(name));
    return decision.error != 0 ? decision.error : m_inner->RemoveFolder(name);
  }

  int MakeFolder(const std::string& name) override {
    auto decision = m_owner.Decide(FsOp::MakeDirectory, PathOf(name));
    return decision.error != 0 ? decision.error : m_inner->MakeFolder(name);
  }

  int SetTimes(const std::string& name, const FileTimes& times) override {
    auto decision = m_owner.Decide(FsOp::SetTimes, PathOf(name));
    return decision.error != 0 ? decision.error : m_inner->SetTimes(name, times);
  }

  int Identity(FolderIdentity& out) override {
    // Logged as a Status of the folder itself, so a Status rule for this path fails it too.
    auto decision = m_owner.Decide(FsOp::Status, m_path);
    if (decision.error != 0) {
      out = FolderIdentity{};
      return decision.error;
    }
    return m_inner->Identity(out);
  }

  int SetMode(const std::string& name, uint32_t mode) override {
    auto decision = m_owner.Decide(FsOp::SetMode, PathOf(name));
    return decision.error != 0 ? decision.error : m_inner->SetMode(name, mode);
  }

 private:
  std::string PathOf(const std::string& name) const { return m_path + "/" + name; }

  FaultyFileSystem& m_owner;
  std::string m_path;
  std::unique_ptr<FolderHandle> m_inner;
};

}  // namespace

// The base is the real file system, even when another one is in place at that moment.
FaultyFileSystem::FaultyFileSystem() : m_base(RealFileSystem()) {}

// The base is kept by reference and not owned, so it must outlive this object.
FaultyFileSystem::FaultyFileSystem(FileSystem& base) : m_base(base) {}

// Rules are tried in the order they were added. A rule counts its matching calls from here on;
// earlier calls do not use up its skip or times.
void FaultyFileSystem::AddRule(const FaultRule& rule) {
  std::lock_guard lock(m_mutex);
  m_rules.push_back(ActiveRule{rule, 0});
}

// Drops the write budget along with the rules. The call log, byte counts, sleeps, volume, mount
// point and read-only setting stay.
void FaultyFileSystem::ClearRules() {
  std::lock_guard lock(m_mutex);
  m_rules.clear();
  m_writeBudget.reset();
}

// Replaces what is left of a former budget rather than adding to it.
void FaultyFileSystem::SetWriteBudget(uint64_t bytes) {
  std::lock_guard lock(m_mutex);
  m_writeBudget = bytes;
}

void FaultyFileSystem::SetReadOnlyIsEnforced(bool enforced) {
  std::lock_guard lock(m_mutex);
  m_enforceReadOnly = enforced;
}

void FaultyFileSystem::SetVolume(const VolumeInfo& volume) {
  std::lock_guard lock(m_mutex);
  m_volume = volume;
}

void FaultyFileSystem::SetMountPoint(const std::string& mountPoint) {
  std::lock_guard lock(m_mutex);
  m_mountPoint = mountPoint;
}

std::vector<uint32_t> FaultyFileSystem::Sleeps() const {
  std::lock_guard lock(m_mutex);
  return m_sleeps;
}

// Calls that a rule failed are counted as well, since Decide logs before it matches. The empty
// text is found in every path, so it counts all calls of the operation.
int FaultyFileSystem::CallCount(FsOp op, const std::string& pathContains) const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& call) {
    return call.op == op && call.path.find(pathContains) != std::string::npos;
  }));
}

// Adds up over the matching paths: 10 bytes to "a.txt" and 5 to "a.log" give 15 for "a.".
uint64_t FaultyFileSystem::BytesWritten(const std::string& pathContains) const {
  std::lock_guard lock(m_mutex);
  uint64_t total = 0;
  for (const auto& [path, bytes] : m_written)
    if (path.find(pathContains) != std::string::npos)
      total += bytes;
  return total;
}

void FaultyFileSystem::NoteWritten(const std::string& path, uint64_t bytes) {
  std::lock_guard lock(m_mutex);
  m_written[path] += bytes;
}

// Walks the rules in order until one gives an error. Rules that let the call through work
// together, so a call can be shortened by one and still be failed by a later one.
FaultyFileSystem::Decision FaultyFileSystem::Decide(FsOp op, const std::string& path,
                                                    uint64_t writeEnd) {
  Decision decision;
  std::vector<std::function<void()>> actions;
  {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(Call{op, path});
    for (auto& active : m_rules) {
      const FaultRule& rule = active.rule;
      if (rule.op != op)
        continue;
      if (!rule.pathContains.empty() && path.find(rule.pathContains) == std::string::npos)
        continue;
      // Operations other than writes pass a writeEnd of 0, which is never past the byte, so such a
      // rule passes them by.
      if (rule.pastByte && writeEnd <= *rule.pastByte)
        continue;
      // Only calls that passed the tests above are counted. With skip 1 and times 2, index 0 is
      // let through, 1 and 2 are taken, and 3 is let through again.
      int index = active.seen++;
      if (index < rule.skip)
        continue;
      if (rule.times >= 0 && index - rule.skip >= rule.times)
        continue;
      // _Exit runs no destructors and no atexit handlers, so no cleanup of the program changes
      // what is on the disk.
      if (rule.endsProcess)
        std::_Exit(137);
      if (rule.action)
        actions.push_back(rule.action);
      if (rule.error != 0) {
        decision.error = rule.error;
        // Later rules do not count this call. Two rules that each fail the same operation once
        // therefore fail two calls in a row: the second call finds the first rule used up and
        // reaches the next.
        break;
      }
      // The smallest limit wins: rules of 10 and 4 bytes let 4 through.
      decision.maxBytes = std::min(decision.maxBytes, rule.maxBytes);
    }
  }
  // Run after the lock is released, since std::mutex is not recursive and an action that used this
  // object would otherwise deadlock. Actions gathered before a failing rule run too.
  for (const auto& action : actions)
    action();
  return decision;
}

// Checks and charges the budget under one lock, so two threads cannot spend the same bytes. With
// 10 left and 16 wanted it answers 10 and leaves 0, and the next write gets nothing. Without a
// budget there is no limit.
size_t FaultyFileSystem::TakeWriteBudget(size_t wanted) {
  std::lock_guard lock(m_mutex);
  if (!m_writeBudget)
    return wanted;
  size_t allowed = static_cast<size_t>(std::min<uint64_t>(*m_writeBudget, wanted));
  *m_writeBudget -= allowed;
  return allowed;
}

// Looks at the file through the base, so the check is not logged and no rule touches it. A missing
// entry, or one whose status fails, answers false and leaves the base to report its own error; a
// link is not followed and so is not Regular.
bool FaultyFileSystem::IsEnforcedReadOnly(const std::string& path) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_enforceReadOnly)
      return false;
  }
  FileStatus status;
  if (m_base.Status(path, false, status) != 0)
    return false;
  return status.kind == EntryKind::Regular && (status.mode & kOwnerWrite) == 0;
}

int FaultyFileSystem::Open(const std::string& path, Access access, Disposition disposition,
                           std::unique_ptr<FileHandle>& out) {
  out.reset();
  auto decision = Decide(FsOp::Open, path);
  if (decision.error != 0)
    return decision.error;
  if (access != Access::Read && IsEnforcedReadOnly(path))
    return EACCES;
  // Opened into a local first, so out stays empty unless the open succeeds.
  std::unique_ptr<FileHandle> inner;
  int rc = m_base.Open(path, access, disposition, inner);
  if (rc != 0)
    return rc;
  out = std::make_unique<FaultyFileHandle>(*this, path, std::move(inner));
  return 0;
}

int FaultyFileSystem::Status(const std::string& path, bool followLinks, FileStatus& out) {
  auto decision = Decide(FsOp::Status, path);
  if (decision.error != 0) {
    out = FileStatus{};
    return decision.error;
  }
  return m_base.Status(path, followLinks, out);
}

// The read-only setting does not stand in the way here, so a caller refused with EACCES can add
// the write bit and try again.
int FaultyFileSystem::SetMode(const std::string& path, uint32_t mode) {
  auto decision = Decide(FsOp::SetMode, path);
  return decision.error != 0 ? decision.error : m_base.SetMode(path, mode);
}

int FaultyFileSystem::SetTimes(const std::string& path, int64_t accessTime, int64_t modifiedTime) {
  auto decision = Decide(FsOp::SetTimes, path);
  return decision.error != 0 ? decision.error : m_base.SetTimes(path, accessTime, modifiedTime);
}

int FaultyFileSystem::Unlink(const std::string& path) {
  auto decision = Decide(FsOp::Unlink, path);
  if (decision.error != 0)
    return decision.error;
  if (IsEnforcedReadOnly(path))
    return EACCES;
  return m_base.Unlink(path);
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  auto decision = Decide(FsOp::Rename, from + "\n" + to);
  if (decision.error != 0)
    return decision.error;
  // Only the target is tested: a read-only file cannot be replaced, but it can be moved to another
  // name.
  if (IsEnforcedReadOnly(to))
    return EACCES;
  return m_base.Rename(from, to);
}

// No read-only test is needed, as an existing target already fails with EEXIST.
int FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  auto decision = Decide(FsOp::RenameNoReplace, from + "\n" + to);
  return decision.error != 0 ? decision.error : m_base.RenameNoReplace(from, to);
}

int FaultyFileSystem::MakeDirectory(const std::string& path) {
  auto decision = Decide(FsOp::MakeDirectory, path);
  return decision.error != 0 ? decision.error : m_base.MakeDirectory(path);
}

int FaultyFileSystem::RemoveDirectory(const std::string& path) {
  auto decision = Decide(FsOp::RemoveDirectory, path);
  return decision.error != 0 ? decision.error : m_base.RemoveDirectory(path);
}

int FaultyFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>& out) {
  auto decision = Decide(FsOp::ListDirectory, path);
  if (decision.error != 0) {
    // Clears entries left from an earlier call, so a caller does not take them for this folder's.
    out.clear();
    return decision.error;
  }
  return m_base.ListDirectory(path, out);
}

int FaultyFileSystem::SyncDirectory(const std::string& path) {
  auto decision = Decide(FsOp::SyncDirectory, path);
  return decision.error != 0 ? decision.error : m_base.SyncDirectory(path);
}

int FaultyFileSystem::ChangeDirectory(const std::string& path) {
  auto decision = Decide(FsOp::ChangeDirectory, path);
  return decision.error != 0 ? decision.error : m_base.ChangeDirectory(path);
}

int FaultyFileSystem::ReadLink(const std::string& path, std::string& target) {
  auto decision = Decide(FsOp::ReadLink, path);
  return decision.error != 0 ? decision.error : m_base.ReadLink(path, target);
}

int FaultyFileSystem::CreateSymlink(const std::string& target, const std::string& linkPath) {
  // Rules match where the link is made, not what it points to.
  auto decision = Decide(FsOp::CreateSymlink, linkPath);
  return decision.error != 0 ? decision.error : m_base.CreateSymlink(target, linkPath);
}

int FaultyFileSystem::QueryVolume(const std::string& path, VolumeInfo& out) {
  auto decision = Decide(FsOp::QueryVolume, path);
  if (decision.error != 0) {
    out = VolumeInfo{};
    return decision.error;
  }
  {
    // Looked at after the rules, so an injected error still wins over a set volume. The base is
    // not asked then, so the path need not exist.
    std::lock_guard lock(m_mutex);
    if (m_volume) {
      out = *m_volume;
      return 0;
    }
  }
  return m_base.QueryVolume(path, out);
}

int FaultyFileSystem::ResolvePath(const std::string& path, std::string& out) {
  auto decision = Decide(FsOp::ResolvePath, path);
  return decision.error != 0 ? decision.error : m_base.ResolvePath(path, out);
}

int FaultyFileSystem::FindMountPoint(const std::string& path, std::string& out) {
  auto decision = Decide(FsOp::FindMountPoint, path);
  if (decision.error != 0)
    return decision.error;
  {
    // As in QueryVolume, rules come first and a set answer keeps the base out of it.
    std::lock_guard lock(m_mutex);
    if (m_mountPoint) {
      out = *m_mountPoint;
      return 0;
    }
  }
  return m_base.FindMountPoint(path, out);
}

// Waits do not go through Decide: they show in Sleeps, in call order, and not in CallCount.
void FaultyFileSystem::SleepMs(uint32_t milliseconds) {
  std::lock_guard lock(m_mutex);
  m_sleeps.push_back(milliseconds);
}

int FaultyFileSystem::OpenFolderBeneath(const std::string& base, const std::string& relative,
                                        bool createFolders, std::unique_ptr<FolderHandle>& out) {
  out.reset();
  // The path the rules see: "/d" with "a/b" gives "/d/a/b", and an empty relative gives "/d"
  // without a slash at the end.
  std::string path = base;
  if (!relative.empty())
    path += "/" + relative;
  // The whole way down is one logged call; folders that the base opens or makes in between are not
  // matched one by one.
  auto decision = Decide(FsOp::OpenFolder, path);
  if (decision.error != 0)
    return decision.error;
  std::unique_ptr<FolderHandle> inner;
  int rc = m_base.OpenFolderBeneath(base, relative, createFolders, inner);
  if (rc != 0)
    return rc;
  out = std::make_unique<FaultyFolderHandle>(*this, path, std::move(inner));
  return 0;
}

}  // namespace orvyn::platform::fs
