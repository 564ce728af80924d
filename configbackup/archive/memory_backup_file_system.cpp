/*
 * Implements the backup file system in memory, with faults that can be set to make opens, reads,
 * writes and renames fail. An ordered map leads from full path to a shared node holding type,
 * contents and times. Open looks up or creates a node and hands it to a MemoryBackupFile, which
 * shares it, so an open file keeps working after its path is renamed or removed. A
 * MemoryBackupFolder holds just a path and passes its calls on to the file system. Both refer back
 * to their owner, which must outlive them.
 */
#include "configbackup/archive/memory_backup_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "configbackup/archive/character_folders.h"

namespace orvyn::configbackup {
namespace {

// "/a/b" gives "/a", while "/a", "/" and a name without a slash all give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Removes slashes at the end but keeps a lone "/", so that a folder is found under one key however
// it was written.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// An open file with its own position over a node that others may share. Close lets go of the node,
// after which reads, writes, seeks, size queries and flushes return EBADF.
class MemoryBackupFile final : public BackupFile {
 public:
  MemoryBackupFile(MemoryBackupFileSystem& owner,
                   std::shared_ptr<MemoryBackupFileSystem::Node> node, bool writable,
                   uint64_t failReadAt, int readError)
      : m_owner(owner),
        m_node(std::move(node)),
        m_writable(writable),
        m_failReadAt(failReadAt),
        m_readError(readError) {}

  // A read at or past the end succeeds with done at 0, and one that crosses the end returns the
  // bytes there are.
  int Read(void* buffer, size_t count, size_t& done) override {
    done = 0;
    if (!m_node)
      return EBADF;
    const std::string& data = m_node->contents;
    // The fault goes by the end of the request, not by the bytes available. With the limit at 10
    // and the position at 8, a read of 2 passes and a read of 4 fails without moving the position.
    if (m_readError != 0 && m_position + count > m_failReadAt)
      return m_readError;
    if (m_position < data.size()) {
      done = std::min<uint64_t>(count, data.size() - m_position);
      std::memcpy(buffer, data.data() + m_position, done);
      m_position += done;
    }
    return 0;
  }

  int Write(const void* buffer, size_t count) override {
    if (!m_node || !m_writable)
      return EBADF;
    // Taken before anything changes, so a refused write leaves contents, position and times as
    // they were.
    if (!m_owner.TakeWriteBudget(count))
      return ENOSPC;
    std::string& data = m_node->contents;
    // A write behind the end fills the gap with zero bytes: 2 bytes at position 6 of a 4-byte file
    // make it 8 long, with bytes 4 and 5 zero. A write inside the file does not shorten it.
    if (data.size() < m_position + count)
      data.resize(m_position + count, '\0');
    std::memcpy(data.data() + m_position, buffer, count);
    m_position += count;
    m_node->times.lastWrite = m_owner.Now();
    return 0;
  }

  int Seek(uint64_t position) override {
    if (!m_node)
      return EBADF;
    m_position = position;
    return 0;
  }

  int GetSize(uint64_t& size) override {
    if (!m_node)
      return EBADF;
    size = m_node->contents.size();
    return 0;
  }

  int Flush() override { return m_node ? 0 : EBADF; }

  int Close() override {
    m_node.reset();
    return 0;
  }

 private:
  MemoryBackupFileSystem& m_owner;
  std::shared_ptr<MemoryBackupFileSystem::Node> m_node;
  bool m_writable;
  uint64_t m_failReadAt;
  int m_readError;
  uint64_t m_position = 0;
};

// Nothing in memory moves a held folder, so the folder is its path; links are never followed.
class MemoryBackupFolder final : public BackupFolder {
 public:
  MemoryBackupFolder(MemoryBackupFileSystem& owner, std::string path)
      : m_owner(owner), m_path(std::move(path)) {}

  int List(std::vector<FolderEntry>& out) override { return m_owner.ListFolder(m_path, out); }

  int TypeOf(const std::string& name, EntryType& out) override {
    EntryInfo info;
    const int error = m_owner.GetInfo(JoinPath(m_path, name), info);
    out = info.type;
    return error;
  }

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<BackupFile>& out) override {
    out.reset();
    // Checked here because the owner's Open does not refuse an entry of type Other when reading,
    // and would answer EEXIST when creating.
    EntryType type = EntryType::Missing;
    if (TypeOf(name, type) == 0 && type == EntryType::Other)
      return ELOOP;
    return m_owner.Open(JoinPath(m_path, name), mode, out);
  }

  int SetTimes(const std::string& name, const FileTimes& times) override {
    return m_owner.SetTimes(JoinPath(m_path, name), times);
  }

  int Rename(const std::string& from, const std::string& to) override {
    return m_owner.Rename(JoinPath(m_path, from), JoinPath(m_path, to));
  }

  int RemoveFile(const std::string& name) override {
    return m_owner.RemoveFile(JoinPath(m_path, name));
  }

  // Creates the folder when it is missing. A plain file at the name gives ENOTDIR from
  // MakeFolders, and an entry of type Other gives ELOOP, the two errors after which a restore
  // looks at what stands there.
  int OpenFolder(const std::string& name, std::unique_ptr<BackupFolder>& out) override {
    out.reset();
    const std::string path = JoinPath(m_path, name);
    EntryType type = EntryType::Missing;
    TypeOf(name, type);
    if (type == EntryType::Other)
      return ELOOP;
    if (int error = m_owner.MakeFolders(path))
      return error;
    out = std::make_unique<MemoryBackupFolder>(m_owner, path);
    return 0;
  }

 private:
  MemoryBackupFileSystem& m_owner;
  std::string m_path;
};

}  // namespace

// The root must exist from the start: MakeFolders climbs until it meets an existing node, and the
// parent of "/" is "/" again, so without it the climb would not end.
MemoryBackupFileSystem::MemoryBackupFileSystem() {
  m_nodes["/"] = std::make_shared<Node>(Node{EntryType::Folder, {}, {}});
}

void MemoryBackupFileSystem::AddFolder(const std::string& path) {
  MakeFolders(path);
}

// Puts a new node at the path, replacing what was there; a file opened earlier keeps the old node.
// The path is used as given, so it should not end in a slash.
void MemoryBackupFileSystem::AddFile(const std::string& path, const std::string& contents,
                                     const FileTimes& times) {
  AddFolder(ParentOf(path));
  m_nodes[path] = std::make_shared<Node>(Node{EntryType::File, contents, times});
}

void MemoryBackupFileSystem::AddOther(const std::string& path) {
  AddFolder(ParentOf(path));
  m_nodes[path] = std::make_shared<Node>(Node{EntryType::Other, {}, {}});
}

std::optional<std::string> MemoryBackupFileSystem::FileContents(const std::string& path) const {
  auto found = m_nodes.find(path);
  if (found == m_nodes.end() || found->second->type != EntryType::File)
    return std::nullopt;
  return found->second->contents;
}

std::optional<FileTimes> MemoryBackupFileSystem::TimesOf(const std::string& path) const {
  auto found = m_nodes.find(path);
  if (found == m_nodes.end())
    return std::nullopt;
  return found->second->times;
}

bool MemoryBackupFileSystem::Exists(const std::string& path) const {
  return m_nodes.count(Trimmed(path)) != 0;
}

std::vector<std::string> MemoryBackupFileSystem::PathsUnder(const std::string& folder) const {
  const std::string trimmed = Trimmed(folder);
  // The added slash keeps "/ab" out of the paths under "/a". Entries at any depth are returned,
  // and the folder itself is not, except that "/" matches its own prefix.
  const std::string prefix = trimmed == "/" ? trimmed : trimmed + "/";
  std::vector<std::string> paths;
  for (const auto& [path, node] : m_nodes) {
    if (path.compare(0, prefix.size(), prefix) == 0)
      paths.push_back(path);
  }
  return paths;
}

// Matches part of the path. When several faults match, Open returns the error of the one added
// first.
void MemoryBackupFileSystem::FailOpens(const std::string& pathContains, int error) {
  m_openFaults.emplace_back(pathContains, error);
}

// Looked up when a file is opened, so files already open are not affected. Of several matching
// faults the one added last applies.
void MemoryBackupFileSystem::FailReads(const std::string& pathContains, uint64_t afterBytes,
                                       int error) {
  m_readFaults.push_back(ReadFault{pathContains, afterBytes, error});
}

// Without a budget, writes are unlimited. A request that is too large also uses up the rest: from
// 10, a write of 6 leaves 4, then a write of 5 fails and leaves 0, so even a write of 1 fails
// afterwards.
bool MemoryBackupFileSystem::TakeWriteBudget(uint64_t bytes) {
  if (!m_writeBudget)
    return true;
  if (bytes > *m_writeBudget) {
    *m_writeBudget = 0;
    return false;
  }
  *m_writeBudget -= bytes;
  return true;
}

bool MemoryBackupFileSystem::ParentIsFolder(const std::string& path) const {
  auto parent = m_nodes.find(ParentOf(path));
  return parent != m_nodes.end() && parent->second->type == EntryType::Folder;
}

int MemoryBackupFileSystem::OpenFolder(const std::string& path,
                                       std::unique_ptr<BackupFolder>& out) {
  out.reset();
  auto found = m_nodes.find(Trimmed(path));
  if (found == m_nodes.end())
    return ENOENT;
  if (found->second->type != EntryType::Folder)
    return ENOTDIR;
  out = std::make_unique<MemoryBackupFolder>(*this, Trimmed(path));
  return 0;
}

int MemoryBackupFileSystem::ListFolder(const std::string& path, std::vector<FolderEntry>& out) {
  out.clear();
  const std::string folder = Trimmed(path);
  auto found = m_nodes.find(folder);
  if (found == m_nodes.end())
    return ENOENT;
  if (found->second->type != EntryType::Folder)
    return ENOTDIR;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  // The map is ordered, so paths sharing the prefix stand together and the loop can stop at the
  // first that differs.
  for (auto it = m_nodes.lower_bound(prefix);
       it != m_nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Under "/a", "/a/b" is listed as "b", while "/a/b/c" is passed over because its parent is
    // "/a/b". The first test matters for the root, which is its own parent and would otherwise
    // list itself.
    if (it->first != folder && ParentOf(it->first) == folder)
      out.push_back(FolderEntry{it->first.substr(prefix.size()), it->second->type});
  }
  return 0;
}

int MemoryBackupFileSystem::GetInfo(const std::string& path, EntryInfo& out) {
  out = EntryInfo{};
  auto found = m_nodes.find(Trimmed(path));
  if (found == m_nodes.end())
    return ENOENT;
  out.type = found->second->type;
  out.size = found->second->contents.size();
  out.times = found->second->times;
  return 0;
}

int MemoryBackupFileSystem::Open(const std::string& path, OpenMode mode,
                                 std::unique_ptr<BackupFile>& out) {
  out.reset();
  // Comes before the lookup, so a fault also hits paths that do not exist, and a failed create
  // leaves no node behind.
  for (const auto& [pathContains, error] : m_openFaults) {
    if (path.find(pathContains) != std::string::npos)
      return error;
  }
  auto found = m_nodes.find(path);
  std::shared_ptr<Node> node;
  if (mode == OpenMode::ReadExisting) {
    if (found == m_nodes.end())
      return ENOENT;
    if (found->second->type == EntryType::Folder)
      return EISDIR;
    node = found->second;
  } else {
    // Creating refuses an existing entry of whatever type, so a successful create starts with an
    // empty file.
    if (found != m_nodes.end())
      return EEXIST;
    if (!ParentIsFolder(path))
      return ENOENT;
    node = std::make_shared<Node>(Node{EntryType::File, {}, {m_now, m_now, m_now}});
    m_nodes[path] = node;
  }
  uint64_t failAt = 0;
  int readError = 0;
  for (const auto& fault : m_readFaults) {
    if (path.find(fault.pathContains) != std::string::npos) {
      failAt = fault.afterBytes;
      readError = fault.error;
    }
  }
  out = std::make_unique<MemoryBackupFile>(*this, node, mode == OpenMode::CreateReadWrite, failAt,
                                           readError);
  return 0;
}

// Climbs to the nearest existing ancestor first and creates folders on the way back down. If that
// ancestor is not a folder, the result is ENOTDIR and nothing has been created.
int MemoryBackupFileSystem::MakeFolders(const std::string& path) {
  const std::string folder = Trimmed(path);
  auto found = m_nodes.find(folder);
  if (found != m_nodes.end())
    return found->second->type == EntryType::Folder ? 0 : ENOTDIR;
  if (int error = MakeFolders(ParentOf(folder)))
    return error;
  m_nodes[folder] = std::make_shared<Node>(Node{EntryType::Folder, {}, {m_now, m_now, m_now}});
  return 0;
}

// A later write through an open file sets the last write time again, so times meant to last must
// be set after the writing.
int MemoryBackupFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  auto found = m_nodes.find(path);
  if (found == m_nodes.end())
    return ENOENT;
  found->second->times = times;
  return 0;
}

// Replaces a file or an entry of type Other at the target, but not a folder. The node itself
// moves, so contents and times stay and open files follow it.
int MemoryBackupFileSystem::Rename(const std::string& from, const std::string& to) {
  if (m_renameError != 0)
    return m_renameError;
  auto source = m_nodes.find(from);
  if (source == m_nodes.end())
    return ENOENT;
  if (source->second->type == EntryType::Folder)
    return EISDIR;
  if (!ParentIsFolder(to))
    return ENOENT;
  auto target = m_nodes.find(to);
  if (target != m_nodes.end() && target->second->type == EntryType::Folder)
    return EISDIR;
  // Keeps the node alive and reachable, because the erase invalidates the iterator. Renaming a
  // file to its own path therefore also leaves it in place.
  std::shared_ptr<Node> node = source->second;
  m_nodes.erase(source);
  m_nodes[to] = node;
  return 0;
}

int MemoryBackupFileSystem::RemoveFile(const std::string& path) {
  auto found = m_nodes.find(path);
  if (found == m_nodes.end())
    return ENOENT;
  if (found->second->type == EntryType::Folder)
    return EISDIR;
  // Removes just the path's hold on the node; files still open on it can go on reading and
  // writing.
  m_nodes.erase(found);
  return 0;
}

}  // namespace orvyn::configbackup
