/*
 * Turns the archive's file operations into calls on platform handles and passes the platform's
 * error numbers back, with 0 for success. A path can be resolved once into a held folder, after
 * which opens, renames and removals name only an entry inside it. Files opened by path and through
 * a folder end in the same wrapper, which evens out short reads and short writes. Functions that
 * hand out a file, folder or list reset it first, so a failed call never leaves an earlier result
 * there.
 */
#include "configbackup/archive/posix_backup_file_system.h"

#include <cerrno>

#include "configbackup/archive/file_time.h"
#include "platform/fs/file_system.h"

namespace orvyn::configbackup {
namespace {

namespace pfs = platform::fs;

// The default branch matters: a kind without a case of its own becomes Other, never File, and
// callers such as DeflateFileToArchive read nothing but File.
EntryType EntryTypeOf(pfs::EntryKind kind) {
  switch (kind) {
    case pfs::EntryKind::Missing:
      return EntryType::Missing;
    case pfs::EntryKind::Regular:
      return EntryType::File;
    case pfs::EntryKind::Directory:
      return EntryType::Folder;
    default:
      return EntryType::Other;
  }
}

class PlatformBackupFile final : public BackupFile {
 public:
  explicit PlatformBackupFile(std::unique_ptr<pfs::FileHandle> handle)
      : m_handle(std::move(handle)) {}

  // Repeats the platform read until the buffer is full or a read yields nothing, so on success a
  // count below the request means the end of the file. DeflateFileToArchive depends on this to
  // know when to finish its stream. For a request of 4,096, reads of 1,000 and 3,096 give one full
  // piece. On an error, 'done' still holds the bytes read before it.
  int Read(void* buffer, size_t count, size_t& done) override {
    done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
      size_t got = 0;
      if (int error = m_handle->Read(bytes + done, count - done, got))
        return error;
      if (got == 0)
        break;
      done += got;
    }
    return 0;
  }

  int Write(const void* buffer, size_t count) override {
    size_t done = 0;
    if (int error = m_handle->Write(buffer, count, done))
      return error;
    // A write that took fewer bytes than asked without reporting an error must not pass as
    // success, or the archive would lose bytes unnoticed; it is reported as a full disk.
    return done == count ? 0 : ENOSPC;
  }

  int Seek(uint64_t position) override {
    int64_t reached = 0;
    return m_handle->Seek(static_cast<int64_t>(position), pfs::SeekOrigin::Begin, reached);
  }

  int GetSize(uint64_t& size) override { return m_handle->GetSize(size); }
  int Flush() override { return m_handle->Sync(); }
  int Close() override { return m_handle->Close(); }

 private:
  std::unique_ptr<pfs::FileHandle> m_handle;
};

// Shared by the folder's Open. Every mode but ReadExisting demands a new file, so an existing one
// is never opened for writing; ReplacingFile::Create relies on EEXIST here to move on to its next
// temporary name.
int OpenFile(pfs::FolderHandle& folder, const std::string& name, OpenMode mode,
             std::unique_ptr<BackupFile>& out) {
  out.reset();
  std::unique_ptr<pfs::FileHandle> handle;
  const int error =
      mode == OpenMode::ReadExisting
          ? folder.Open(name, pfs::Access::Read, pfs::Disposition::OpenExisting, handle)
          : folder.Open(name, pfs::Access::ReadWrite, pfs::Disposition::CreateNew, handle);
  if (error != 0)
    return error;
  out = std::make_unique<PlatformBackupFile>(std::move(handle));
  return 0;
}

class PlatformBackupFolder final : public BackupFolder {
 public:
  explicit PlatformBackupFolder(std::unique_ptr<pfs::FolderHandle> handle)
      : m_handle(std::move(handle)) {}

  int List(std::vector<FolderEntry>& out) override {
    out.clear();
    std::vector<pfs::DirEntry> entries;
    if (int error = m_handle->List(entries))
      return error;
    for (auto& entry : entries)
      out.push_back(FolderEntry{std::move(entry.name), EntryTypeOf(entry.kind)});
    return 0;
  }

  // Any failure yields Missing, not just an absent entry, so a caller that must tell the two apart
  // has to look at the returned error.
  int TypeOf(const std::string& name, EntryType& out) override {
    pfs::FileStatus status;
    const int error = m_handle->Status(name, status);
    out = error == 0 ? EntryTypeOf(status.kind) : EntryType::Missing;
    return error;
  }

  int Open(const std::string& name, OpenMode mode, std::unique_ptr<BackupFile>& out) override {
    return OpenFile(*m_handle, name, mode, out);
  }

  int SetTimes(const std::string& name, const FileTimes& times) override {
    return m_handle->SetTimes(name, pfs::FileTimes{TimePointFromFileTime(times.creation),
                                                   TimePointFromFileTime(times.lastAccess),
                                                   TimePointFromFileTime(times.lastWrite)});
  }

  int Rename(const std::string& from, const std::string& to) override {
    return m_handle->Rename(from, to);
  }

  int RemoveFile(const std::string& name) override { return m_handle->Unlink(name); }

  // Opens the child folder and makes it when it is absent. Just this one level is made, since the
  // parent is already held.
  int OpenFolder(const std::string& name, std::unique_ptr<BackupFolder>& out) override {
    out.reset();
    std::unique_ptr<pfs::FolderHandle> child;
    int error = m_handle->OpenFolder(name, child);
    if (error == ENOENT) {
      error = m_handle->MakeFolder(name);
      // EEXIST means that someone else made the entry between the failed open and this call, which
      // is as good as having made it. The second open still decides: if the entry is not a folder
      // that can be opened, its error is returned.
      if (error == 0 || error == EEXIST)
        error = m_handle->OpenFolder(name, child);
    }
    if (error != 0)
      return error;
    out = std::make_unique<PlatformBackupFolder>(std::move(child));
    return 0;
  }

 private:
  std::unique_ptr<pfs::FolderHandle> m_handle;
};

}  // namespace

int PosixBackupFileSystem::OpenFolder(const std::string& path, std::unique_ptr<BackupFolder>& out) {
  out.reset();
  std::unique_ptr<pfs::FolderHandle> handle;
  if (int error = pfs::CurrentFileSystem().OpenFolderBeneath(path, "", false, handle))
    return error;
  out = std::make_unique<PlatformBackupFolder>(std::move(handle));
  return 0;
}

int PosixBackupFileSystem::ListFolder(const std::string& path, std::vector<FolderEntry>& out) {
  out.clear();
  std::vector<pfs::DirEntry> entries;
  if (int error = pfs::CurrentFileSystem().ListDirectory(path, entries))
    return error;
  for (auto& entry : entries)
    out.push_back(FolderEntry{std::move(entry.name), EntryTypeOf(entry.kind)});
  return 0;
}

// Type and size are required, the times are not: if they can't be read, the call still succeeds
// and 'out' keeps the times of a fresh EntryInfo.
int PosixBackupFileSystem::GetInfo(const std::string& path, EntryInfo& out) {
  out = EntryInfo{};
  pfs::FileStatus status;
  if (int error = pfs::CurrentFileSystem().Status(path, true, status))
    return error;
  out.type = EntryTypeOf(status.kind);
  out.size = status.size;
  pfs::FileTimes times;
  if (pfs::GetFileTimes(path, true, times) == 0) {
    out.times.creation = FileTimeFromTimePoint(times.creation);
    out.times.lastAccess = FileTimeFromTimePoint(times.lastAccess);
    out.times.lastWrite = FileTimeFromTimePoint(times.lastWrite);
  }
  return 0;
}

// The path counterpart of OpenFile, with the same choice of access: reading needs an existing
// file, and the other mode creates one and refuses a name already taken.
int PosixBackupFileSystem::Open(const std::string& path, OpenMode mode,
                                std::unique_ptr<BackupFile>& out) {
  out.reset();
  std::unique_ptr<pfs::FileHandle> handle;
  const int error = mode == OpenMode::ReadExisting
                        ? pfs::CurrentFileSystem().Open(path, pfs::Access::Read,
                                                        pfs::Disposition::OpenExisting, handle)
                        : pfs::CurrentFileSystem().Open(path, pfs::Access::ReadWrite,
                                                        pfs::Disposition::CreateNew, handle);
  if (error != 0)
    return error;
  out = std::make_unique<PlatformBackupFile>(std::move(handle));
  return 0;
}

// Makes the missing folders from the top down by calling itself for the parent first. For "/a/b/c"
// with only "/a" present, it recurses to "/a/b", whose parent call finds "/a" and returns 0, then
// makes "/a/b" and lastly "/a/b/c". Folders made before a failure stay.
int PosixBackupFileSystem::MakeFolders(const std::string& path) {
  pfs::FileSystem& fs = pfs::CurrentFileSystem();
  pfs::FileStatus status;
  // An existing folder ends the recursion; anything else under that name gives ENOTDIR, as no
  // folder can be made there or below it.
  if (fs.Status(path, true, status) == 0)
    return status.kind == pfs::EntryKind::Directory ? 0 : ENOTDIR;
  const size_t slash = path.find_last_of('/');
  // A slash at position 0 means that the parent is the root, and no slash means a single relative
  // name; neither has a parent to make. Without the test, "/a" would recurse with an empty path.
  if (slash != std::string::npos && slash > 0) {
    if (int error = MakeFolders(path.substr(0, slash)))
      return error;
  }
  const int error = fs.MakeDirectory(path);
  // Another process may have made the same folder since the first status call. That counts as
  // success only if the entry really is a folder; otherwise EEXIST goes back to the caller.
  if (error == EEXIST && fs.Status(path, true, status) == 0 &&
      status.kind == pfs::EntryKind::Directory) {
    return 0;
  }
  return error;
}

}  // namespace orvyn::configbackup
