/*
 * Creates, removes, clears, counts and copies whole folder trees. Apart from creation, the public
 * calls test their arguments, set the count to 0 and hand a visitor to WalkEveryEntry. Walk itself
 * covers one level, so going deeper is the work of the visitor's OnDirectory. Walk also clears the
 * error stack when it starts, so a code pushed before it would be lost; the argument checks
 * therefore push theirs and return at once.
 */
#include <cerrno>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"
#include "foundation/files/tree_visitors.h"
#include "foundation/files/walk_detail.h"

namespace orvyn::foundation {
namespace {

using files_detail::Fs;
using files_detail::ReportSystemError;
using files_detail::ToNativePath;
using platform::fs::EntryKind;

bool IsNativeDirectory(const std::string& nativePath) {
  platform::fs::FileStatus status;
  return Fs().Status(nativePath, true, status) == 0 && status.kind == EntryKind::Directory;
}

std::string WithoutTrailingSeparators(std::string nativePath) {
  nativePath.resize(files_detail::LengthWithoutTrailingSeparators(nativePath));
  return nativePath;
}

// Runs before any check, so a call that is refused early still leaves 0 and not the caller's old
// value.
void ResetCount(int* count) {
  if (count != nullptr)
    *count = 0;
}

// Walks every entry of the folder with the visitor and writes the count reached; false when a
// visitor stopped the walk.
bool WalkEveryEntry(const Utf8String& folder, DirectoryVisitor& visitor, int* count) {
  files_detail::WalkResult walk = files_detail::Walk(folder, "*", visitor);
  if (count != nullptr)
    *count = walk.count;
  // True means only that no visitor said stop: a folder that cannot be listed does not set stopped
  // either.
  return !walk.stopped;
}

}  // namespace

bool FileUtil::CreateDirectoryTree(const Utf8String& path) {
  if (path.IsEmpty())
    return false;
  std::string native = ToNativePath(path);
  // When the parent is already there this one call is enough. Any failure other than EEXIST is
  // dropped and the path is tried again from its root, one folder at a time.
  int rc = Fs().MakeDirectory(native);
  if (rc == 0)
    return true;
  if (rc == EEXIST) {
    // EEXIST does not say what is there; only a folder, or a link to one, is a success.
    if (IsNativeDirectory(native))
      return true;
    ReportSystemError(EEXIST);
    return false;
  }
  // The closing separator lets the loop treat the last folder like the others: "a/b" becomes
  // "a/b/", which makes "a" at i = 1 and "a/b" at i = 3.
  if (native.back() != '/')
    native += '/';
  // The root ("/", "C:/", "//server/share/") is never created.
  size_t root = files_detail::RootLength(native);
  for (size_t i = root; i < native.size(); ++i) {
    // In "a//b/" the second separator is passed over, as "a" has just been handled.
    if (native[i] != '/' || (i > 0 && native[i - 1] == '/'))
      continue;
    std::string prefix = native.substr(0, i);
    rc = Fs().MakeDirectory(prefix);
    if (rc == 0)
      continue;
    if (rc == EEXIST) {
      // A folder that is there already is normal for the leading parts, and covers one made by
      // another process in the meantime. For "a/b" with a file at "a" the code is ENOTDIR, as more
      // of the path follows.
      if (IsNativeDirectory(prefix))
        continue;
      // A file stands where a folder is needed.
      ReportSystemError(i + 1 == native.size() ? EEXIST : ENOTDIR);
      return false;
    }
    ReportSystemError(rc);
    return false;
  }
  return true;
}

bool FileUtil::RemoveDirectoryTree(const Utf8String& path, bool force,
                                   TreeProgressCallback* const* progress, int* count) {
  ResetCount(count);
  // With a trailing separator the system would look through a link to its target, and the link
  // test below would miss it.
  std::string native = WithoutTrailingSeparators(ToNativePath(path));
  if (!force) {
    // No walk runs on this path, so the stack is cleared here instead.
    ErrorCodeStack::Clear();
  } else if (files_detail::EntryKindOf(native) == EntryKind::Symlink) {
    // A link to a folder goes as a link; what it points to is not ours to remove.
    int rc = Fs().Unlink(native);
    if (rc != 0) {
      ReportSystemError(rc);
      return false;
    }
    return true;
  } else {
    RemoveTreeVisitor visitor(true, progress);
    // After a stop the folder itself stays, along with whatever the visitor had not reached.
    if (!WalkEveryEntry(path, visitor, count))
      return false;
  }
  int rc = Fs().RemoveDirectory(native);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

bool FileUtil::ClearDirectory(const Utf8String& path, TreeProgressCallback* const* progress,
                              int* count) {
  ResetCount(count);
  if (!IsDirectory(path)) {
    ErrorCodeStack::ClearAndPush(ERR_CLEAR_NOT_DIRECTORY);
    return false;
  }
  RemoveTreeVisitor visitor(true, progress);
  // A walk can run to its end and still leave entries that would not go, so the folder is listed
  // again before success is claimed.
  return WalkEveryEntry(path, visitor, count) && IsDirectoryEmpty(path);
}

bool FileUtil::CountMatchingFiles(const Utf8String& folder, const Utf8String& pattern,
                                  TreeProgressCallback* const* progress, int* count) {
  ResetCount(count);
  // Without this test a missing folder would pass as a finished count, since a failed search does
  // not stop the walk.
  if (!IsDirectory(folder)) {
    ErrorCodeStack::ClearAndPush(ERR_COUNT_NOT_DIRECTORY);
    return false;
  }
  CountMatchVisitor visitor(pattern, progress);
  return WalkEveryEntry(folder, visitor, count);
}

bool FileUtil::CopyDirectoryTree(const Utf8String& source, const Utf8String& destination,
                                 bool overwrite, CopyProgressCallback* const* progress,
                                 int* count) {
  ResetCount(count);
  if (!IsDirectory(source)) {
    ErrorCodeStack::ClearAndPush(ERR_COPY_SOURCE_NOT_DIRECTORY);
    return false;
  }
  if (destination.IsEmpty()) {
    ErrorCodeStack::ClearAndPush(ERR_COPY_NO_DESTINATION);
    return false;
  }
  CopyTreeVisitor visitor(destination, overwrite, progress);
  // The destination could not be made: its creation left the reason on the stack.
  if (!IsDirectory(visitor.Destination()))
    return false;
  return WalkEveryEntry(source, visitor, count);
}

bool FileUtil::IsDirectoryEmpty(const Utf8String& folder) {
  Utf8String search(folder);
  // Both "data" and "data/" must end in exactly one separator before the "*".
  if (search.IsEmpty() || !files_detail::IsSeparator(search[search.ByteLength() - 1])) {
    search += '\\';
  }
  search += "*";
  std::vector<platform::fs::DirEntry> entries;
  if (files_detail::SearchFolder(files_detail::View(search), entries) != 0)
    return true;
  // This holds because SearchFolder leaves "." and ".." out of its entries.
  return entries.empty();
}

}  // namespace orvyn::foundation
