/*
 * Opens, makes and removes entries below a base folder: the relative path is split, its parent is
 * opened as a handle, and the last name is then acted on through that handle. Error numbers from
 * the file system end up on the calling thread's error stack, and the caller sees only null or
 * false. Only the base itself may be made by its path; what lies below it goes through the
 * handle-based open.
 */
#include "foundation/files/beneath_files.h"

#include <cerrno>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/mode_bits.h"
#include "foundation/files/native_path.h"

namespace orvyn::foundation {
namespace {

using files_detail::Fs;
using files_detail::ReportSystemError;
using files_detail::ToNativePath;
using platform::fs::EntryKind;
using platform::fs::FileStatus;
using platform::fs::FolderHandle;

}  // namespace

std::unique_ptr<FolderHandle> OpenFolderBeneath(const Utf8String& base, const Utf8String& relative,
                                                bool createFolders) {
  std::unique_ptr<FolderHandle> folder;
  const std::string nativeBase = ToNativePath(base);
  int rc = Fs().OpenFolderBeneath(nativeBase, ToNativePath(relative), createFolders, folder);
  // The base is the caller's own folder, made as any folder of its path would be.
  if (rc == ENOENT && createFolders && !FileUtil::IsDirectory(base) &&
      FileUtil::CreateDirectoryTree(base))
    rc = Fs().OpenFolderBeneath(nativeBase, ToNativePath(relative), createFolders, folder);
  if (rc != 0) {
    ReportSystemError(rc);
    folder.reset();
  }
  return folder;
}

// A path without a slash gives an empty folder part, which makes the base itself the parent.
void SplitBeneath(const Utf8String& relative, Utf8String* folder, Utf8String* name) {
  const std::string path = ToNativePath(relative);
  const size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? Utf8String() : Utf8String(path.substr(0, slash).c_str());
  *name = Utf8String(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

bool DeleteInFolder(FolderHandle& folder, const Utf8String& name, bool clearReadOnly, int retries,
                    uint32_t intervalMs) {
  const std::string native = ToNativePath(name);
  for (;;) {
    int rc = folder.Unlink(native);
    if (rc == 0)
      return true;
    FileStatus status;
    // A status that cannot be read counts as missing, and so does a folder; both end the loop
    // without a wait or a retry.
    if (folder.Status(native, status) != 0 || status.kind == EntryKind::Directory) {
      ErrorCodeStack::ClearAndPush(ERR_FILE_MISSING);
      return false;
    }
    if (clearReadOnly && status.kind == EntryKind::Regular && (status.mode & kOwnerWrite) == 0) {
      folder.SetMode(native, status.mode | kOwnerWrite);
      // Tried at once, without using up a retry; if it fails too, its error replaces the first one
      // in the report below.
      rc = folder.Unlink(native);
      if (rc == 0)
        return true;
    }
    // With retries 2 there are three attempts: the count goes to 1, 0 and -1, with a wait after
    // the first two.
    if (--retries < 0) {
      ReportSystemError(rc);
      return false;
    }
    Fs().SleepMs(intervalMs);
  }
}

bool DeleteBeneath(const Utf8String& base, const Utf8String& relative, bool clearReadOnly,
                   int retries, uint32_t intervalMs) {
  Utf8String folderPart;
  Utf8String name;
  SplitBeneath(relative, &folderPart, &name);
  std::unique_ptr<FolderHandle> folder;
  const int rc =
      Fs().OpenFolderBeneath(ToNativePath(base), ToNativePath(folderPart), false, folder);
  // A folder missing on the way, or a file in its place, means the entry cannot be there, so this
  // gives the same code as a missing file.
  if (rc == ENOENT || rc == ENOTDIR) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_MISSING);
    return false;
  }
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return DeleteInFolder(*folder, name, clearReadOnly, retries, intervalMs);
}

bool CreateFoldersBeneath(const Utf8String& base, const Utf8String& relative) {
  return OpenFolderBeneath(base, relative, true) != nullptr;
}

bool RemoveEmptyFolderBeneath(const Utf8String& base, const Utf8String& relative) {
  Utf8String folderPart;
  Utf8String name;
  SplitBeneath(relative, &folderPart, &name);
  std::unique_ptr<FolderHandle> folder = OpenFolderBeneath(base, folderPart, false);
  if (!folder)
    return false;
  const int rc = folder->RemoveFolder(ToNativePath(name));
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

}  // namespace orvyn::foundation
