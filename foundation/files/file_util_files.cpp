#include <cerrno>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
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

constexpr uint32_t kOwnerWrite = 0200;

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
