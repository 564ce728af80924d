/*
 * Answers questions about a path from one Status call that looks through links, and translates
 * between mode bits and the Windows attribute word. StatusOf and AttributesOf serve the reading
 * side; the setters read the status first, refuse the wrong kind of entry and pass the old mode to
 * ApplyReadOnly. Nothing here touches the error stack, so the return value is all a caller gets.
 */
#include <cerrno>

#include "foundation/files/file_attributes.h"
#include "foundation/files/file_util.h"
#include "foundation/files/mode_bits.h"
#include "foundation/files/native_path.h"
#include "foundation/files/path_util.h"

namespace orvyn::foundation {
namespace {

using files_detail::Fs;
using files_detail::ToNativePath;
using platform::fs::EntryKind;
using platform::fs::FileStatus;

bool StatusOf(const Utf8String& path, FileStatus& status) {
  return Fs().Status(ToNativePath(path), true, status) == 0;
}

// The word is never 0: a writable file gets FILE_ATTRIBUTE_NORMAL, which stands alone. A folder
// without the owner's write bit gives 0x10 | 0x01 = 0x11.
uint32_t AttributesOf(const FileStatus& status) {
  uint32_t attributes = 0;
  if (status.kind == EntryKind::Directory)
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((status.mode & kOwnerWrite) == 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// Read-only takes every write bit away; clearing it gives the owner's back.
int ApplyReadOnly(const std::string& nativePath, const FileStatus& status, bool readOnly) {
  // Setting and clearing is not a round trip: mode 0664 becomes 0444, then 0644, without the
  // group's write bit.
  uint32_t mode = readOnly ? (status.mode & ~kAnyWrite) : (status.mode | kOwnerWrite);
  // Skipping the call lets a file already in the wanted state succeed even where the user may not
  // change its mode.
  if (mode == status.mode)
    return 0;
  return Fs().SetMode(nativePath, mode);
}

}  // namespace

// Anything that is not a folder passes, devices and pipes too. A link whose target is gone does
// not.
bool FileUtil::IsFile(const Utf8String& path) {
  FileStatus status;
  return StatusOf(path, status) && status.kind != EntryKind::Directory;
}

bool FileUtil::IsDirectory(const Utf8String& path) {
  FileStatus status;
  return StatusOf(path, status) && status.kind == EntryKind::Directory;
}

// Both bits are tested together so that a folder never counts as read-only: 0x11 masked stays
// 0x11, not 0x01.
bool FileUtil::IsReadOnlyAttributes(uint32_t attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
             FILE_ATTRIBUTE_READONLY;
}

bool FileUtil::IsReadOnly(const Utf8String& path) {
  FileStatus status;
  return StatusOf(path, status) && IsReadOnlyAttributes(AttributesOf(status));
}

bool FileUtil::SetReadOnly(const Utf8String& path, bool readOnly) {
  FileStatus status;
  if (!StatusOf(path, status) || status.kind == EntryKind::Directory)
    return false;
  // The result is dropped: true says that the path is a file, not that its mode changed.
  // SetFileAttributes does answer for the change.
  ApplyReadOnly(ToNativePath(path), status, readOnly);
  return true;
}

bool FileUtil::GetFileAttributes(const Utf8String& path, uint32_t* attributes) {
  FileStatus status;
  bool readable = StatusOf(path, status);
  // Written even when the call answers false. For a folder the word is valid although the result
  // is false, so only INVALID_FILE_ATTRIBUTES means unreadable.
  if (attributes != nullptr)
    *attributes = readable ? AttributesOf(status) : INVALID_FILE_ATTRIBUTES;
  return readable && status.kind != EntryKind::Directory;
}

bool FileUtil::SetFileAttributes(const Utf8String& path, uint32_t attributes) {
  FileStatus status;
  if (!StatusOf(path, status) || status.kind == EntryKind::Directory)
    return false;
  return ApplyReadOnly(ToNativePath(path), status, (attributes & FILE_ATTRIBUTE_READONLY) != 0) ==
         0;
}

bool FileUtil::IsFileOfType(const Utf8String& path, bool executableOnly) {
  if (!IsFile(path))
    return false;
  if (!executableOnly)
    return true;
  // The name decides, not the mode's execute bits: "Setup.EXE" passes, a script with execute
  // rights does not.
  Utf8String extension = PathUtil::GetExtension(path);
  extension.ToLowerCase();
  return extension == "exe";
}

bool FileUtil::IsExecutableFile(const Utf8String& path) {
  return IsFileOfType(path, true);
}

bool FileUtil::SetDirectoryReadOnly(const Utf8String& path, bool readOnly) {
  FileStatus status;
  if (!StatusOf(path, status) || status.kind != EntryKind::Directory)
    return false;
  ApplyReadOnly(ToNativePath(path), status, readOnly);
  return true;
}

int64_t FileUtil::GetModifiedTime(const Utf8String& path) {
  FileStatus status;
  // A file really dated to the start of 1970 also gives 0.
  return StatusOf(path, status) ? status.modifiedTime : 0;
}

void FileUtil::SetFileTime(const Utf8String& path, int64_t time) {
  // A failure goes unnoticed by the caller.
  Fs().SetTimes(ToNativePath(path), time, time);
}

bool FileUtil::ChangeDirectory(const Utf8String& path) {
  // The working folder belongs to the whole process, so relative paths used by other threads
  // change meaning too.
  return Fs().ChangeDirectory(ToNativePath(path)) == 0;
}

}  // namespace orvyn::foundation
