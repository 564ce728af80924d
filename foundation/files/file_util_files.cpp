#include <cerrno>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/mode_bits.h"
#include "foundation/files/native_path.h"
#include "foundation/files/stdio_file.h"
#include "foundation/files/temp_file.h"
#include "foundation/files/win32_file.h"
#include "platform/core/win32_error.h"

namespace orvyn::foundation {
namespace {

using files_detail::Fs;
using files_detail::ReportSystemError;
using files_detail::ToNativePath;
using platform::fs::EntryKind;
using platform::fs::FileStatus;

// A file in the sense of delete and move: anything but a folder, a link being itself.
bool IsNonFolderEntry(const std::string& nativePath) {
  EntryKind kind = files_detail::EntryKindOf(nativePath);
  return kind != EntryKind::Missing && kind != EntryKind::Directory;
}

// Gives the owner write access back to a regular file (never through a link).
void ClearReadOnlyOf(const std::string& nativePath) {
  FileStatus status;
  if (Fs().Status(nativePath, false, status) != 0 || status.kind != EntryKind::Regular)
    return;
  if ((status.mode & kOwnerWrite) == 0)
    Fs().SetMode(nativePath, status.mode | kOwnerWrite);
}

// Copies a file's bytes and permissions into a temporary file beside the destination and puts it
// in place. Used where a rename cannot cross from one volume to another.
int CopyIntoPlace(const std::string& nativeSource, const std::string& nativeDestination,
                  bool replace, bool createFolders) {
  std::unique_ptr<platform::fs::FileHandle> source;
  int rc = Fs().Open(nativeSource, platform::fs::Access::Read,
                     platform::fs::Disposition::OpenExisting, source);
  if (rc != 0)
    return rc;
  files_detail::TempFileBeside temp;
  rc = temp.Create(nativeDestination, createFolders);
  if (rc != 0)
    return rc;
  std::vector<char> piece(FileUtil::COPY_PIECE_SIZE);
  for (;;) {
    size_t got = 0;
    rc = source->Read(piece.data(), piece.size(), got);
    if (rc != 0)
      return rc;
    if (got == 0)
      break;
    rc = temp.WriteAll(piece.data(), got);
    if (rc != 0)
      return rc;
  }
  FileStatus status;
  if (Fs().Status(nativeSource, true, status) == 0)
    Fs().SetMode(temp.Path(), status.mode);
  return temp.Commit(replace);
}

int MoveOnce(const std::string& source, const std::string& destination, bool replace) {
  int rc = replace ? Fs().Rename(source, destination) : Fs().RenameNoReplace(source, destination);
  if (rc != EXDEV || files_detail::EntryKindOf(source) != EntryKind::Regular)
    return rc;
  // Another volume: copy, then remove the source. When the source cannot be removed the move has
  // still put the file in place, as a move between drives does.
  rc = CopyIntoPlace(source, destination, replace, false);
  if (rc == 0)
    Fs().Unlink(source);
  return rc;
}

bool MoveWithRetries(const Utf8String& sourcePath, const Utf8String& destinationPath,
                     bool clearReadOnly, int retries, bool replace) {
  std::string source = ToNativePath(sourcePath);
  std::string destination = ToNativePath(destinationPath);
  if (!IsNonFolderEntry(source)) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_MISSING);
    return false;
  }
  for (;;) {
    // A read-only destination is replaced as the one it stands for would be: made writable first,
    // never deleted ahead of the move.
    if (replace)
      ClearReadOnlyOf(destination);
    int rc = MoveOnce(source, destination, replace);
    if (rc == 0)
      return true;
    if (clearReadOnly) {
      ClearReadOnlyOf(source);
      rc = MoveOnce(source, destination, replace);
      if (rc == 0)
        return true;
    }
    if (--retries < 0) {
      ReportSystemError(rc);
      return false;
    }
    Fs().SleepMs(FileUtil::RETRY_INTERVAL_MS);
  }
}

// The volume that holds the path; a failure is reported.
bool QueryVolumeOf(const Utf8String& path, platform::fs::VolumeInfo& volume) {
  int rc = Fs().QueryVolume(ToNativePath(path), volume);
  if (rc != 0)
    ReportSystemError(rc);
  return rc == 0;
}

}  // namespace

bool FileUtil::Delete(const Utf8String& path, bool clearReadOnly, int retries,
                      uint32_t intervalMs) {
  std::string native = ToNativePath(path);
  for (;;) {
    int rc = Fs().Unlink(native);
    if (rc == 0)
      return true;
    if (!IsNonFolderEntry(native)) {
      ErrorCodeStack::ClearAndPush(ERR_FILE_MISSING);
      return false;
    }
    if (clearReadOnly) {
      ClearReadOnlyOf(native);
      rc = Fs().Unlink(native);
      if (rc == 0)
        return true;
    }
    if (--retries < 0) {
      ReportSystemError(rc);
      return false;
    }
    Fs().SleepMs(intervalMs);
  }
}

bool FileUtil::Move(const Utf8String& source, const Utf8String& destination, bool clearReadOnly,
                    int retries) {
  return MoveWithRetries(source, destination, clearReadOnly, retries, false);
}

bool FileUtil::MoveReplace(const Utf8String& source, const Utf8String& destination,
                           bool clearReadOnly, int retries) {
  return MoveWithRetries(source, destination, clearReadOnly, retries, true);
}

bool FileUtil::Copy(const Utf8String& source, const Utf8String& destination) {
  Win32File input;
  if (!input.Open(source, "rb", 0))
    return false;
  uint64_t remaining = 0;
  if (!input.GetSize(&remaining)) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_HANDLE);
    return false;
  }
  std::string nativeDestination = ToNativePath(destination);
  files_detail::TempFileBeside temp;
  // Like a create for writing, the copy makes the destination's missing folders.
  int rc = temp.Create(nativeDestination, true);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  std::vector<char> piece(COPY_PIECE_SIZE);
  while (remaining > 0) {
    uint32_t want =
        static_cast<uint32_t>(remaining < COPY_PIECE_SIZE ? remaining : COPY_PIECE_SIZE);
    uint64_t got = 0;
    if (!input.Read(piece.data(), want, &got))
      return false;
    if (got != want) {
      ErrorCodeStack::SetWin32Error(platform::ERROR_HANDLE_EOF);
      return false;
    }
    rc = temp.WriteAll(piece.data(), want);
    if (rc != 0) {
      ReportSystemError(rc);
      return false;
    }
    remaining -= want;
  }
  // Closed before the copy takes the destination's place: a file held open cannot be replaced on
  // Windows, and the source may be the destination itself.
  input.Close();
  // The copy is a new file of ours: it keeps the source's execute bits but is never read-only.
  FileStatus status;
  if (Fs().Status(ToNativePath(source), true, status) == 0) {
    Fs().SetMode(temp.Path(), status.mode | kOwnerWrite);
  }
  rc = temp.Commit(true);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

namespace {

// A temporary file in a folder held by its handle; removed unless it was put in place.
class TempFileInFolder {
 public:
  explicit TempFileInFolder(platform::fs::FolderHandle& folder) : m_folder(folder) {}
  ~TempFileInFolder() {
    if (m_handle)
      m_handle->Close();
    if (!m_name.empty())
      m_folder.Unlink(m_name);
  }
  TempFileInFolder(const TempFileInFolder&) = delete;
  TempFileInFolder& operator=(const TempFileInFolder&) = delete;

  int Create(const std::string& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = files_detail::TempNameBeside(target);
      int rc = m_folder.Open(name, platform::fs::Access::ReadWrite,
                             platform::fs::Disposition::CreateNew, m_handle);
      if (rc == 0)
        m_name = name;
      if (rc != EEXIST)
        return rc;
    }
    return EEXIST;
  }
  int WriteAll(const void* data, size_t size) {
    size_t done = 0;
    int rc = m_handle->Write(data, size, done);
    if (rc != 0)
      return rc;
    return done == size ? 0 : ENOSPC;
  }
  // Flushes, closes and renames over the target.
  int Commit(const std::string& target) {
    int rc = m_handle->Sync();
    int closed = m_handle->Close();
    m_handle.reset();
    if (rc == 0)
      rc = closed;
    if (rc == 0)
      rc = m_folder.Rename(m_name, target);
    if (rc == 0)
      m_name.clear();
    return rc;
  }

 private:
  platform::fs::FolderHandle& m_folder;
  std::unique_ptr<platform::fs::FileHandle> m_handle;
  std::string m_name;
};

}  // namespace

bool FileUtil::CopyBeneath(const Utf8String& source, const Utf8String& base,
                           const Utf8String& relative) {
  Win32File input;
  if (!input.Open(source, "rb", 0))
    return false;
  uint64_t remaining = 0;
  if (!input.GetSize(&remaining)) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_HANDLE);
    return false;
  }
  std::string path = ToNativePath(relative);
  size_t slash = path.rfind('/');
  std::string folderPart = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::unique_ptr<platform::fs::FolderHandle> folder;
  int rc = Fs().OpenFolderBeneath(ToNativePath(base), folderPart, true, folder);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  TempFileInFolder temp(*folder);
  rc = temp.Create(name);
  std::vector<char> piece(COPY_PIECE_SIZE);
  while (rc == 0 && remaining > 0) {
    uint32_t want =
        static_cast<uint32_t>(remaining < COPY_PIECE_SIZE ? remaining : COPY_PIECE_SIZE);
    uint64_t got = 0;
    if (!input.Read(piece.data(), want, &got))
      return false;
    if (got != want) {
      ErrorCodeStack::SetWin32Error(platform::ERROR_HANDLE_EOF);
      return false;
    }
    rc = temp.WriteAll(piece.data(), want);
    remaining -= want;
  }
  if (rc == 0)
    rc = temp.Commit(name);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

bool FileUtil::Rename(const Utf8String& oldPath, const Utf8String& newPath) {
  return Fs().RenameNoReplace(ToNativePath(oldPath), ToNativePath(newPath)) == 0;
}

bool FileUtil::GetSize(const Utf8String& path, uint64_t* size) {
  StdioFile file;
  if (!file.Open(path, "rb", 0))
    return false;
  ErrorCodeStack::Clear();
  if (size != nullptr)
    *size = static_cast<uint64_t>(file.GetSize());
  file.Close();
  return true;
}

bool FileUtil::GetFreeDiskSpace(const Utf8String& path, uint64_t* freeBytes) {
  platform::fs::VolumeInfo volume;
  if (!QueryVolumeOf(path, volume))
    return false;
  if (freeBytes != nullptr)
    *freeBytes = volume.available;
  return true;
}

bool FileUtil::GetClusterSize(const Utf8String& path, uint64_t* clusterSize) {
  platform::fs::VolumeInfo volume;
  if (!QueryVolumeOf(path, volume))
    return false;
  if (clusterSize != nullptr)
    *clusterSize = volume.blockSize;
  return true;
}

}  // namespace orvyn::foundation
