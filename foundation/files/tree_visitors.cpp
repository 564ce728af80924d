/*
 * Carries out the per-entry work of removing, counting and copying folder trees. A walk hands each
 * visitor files and sub-folders; a sub-folder goes back to a FileUtil tree function, whose own
 * count is then added to the caller's. The progress callback can end the work, and a false answer
 * from a visitor stops the walk. Copying relies on the destination folder prepared in the
 * constructor, since targets are formed by plain concatenation with it.
 */
#include "foundation/files/tree_visitors.h"

#include <cerrno>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/match_wildcard.h"
#include "foundation/files/native_path.h"
#include "foundation/files/path_util.h"
#include "foundation/files/stdio_file.h"
#include "foundation/files/temp_file.h"

namespace orvyn::foundation {
namespace {

using files_detail::Fs;
using files_detail::ToNativePath;

// True means go on. The callback is read through a second pointer at each entry, so a null at
// either level simply means nobody is asked. Only a refusal by the callback pushes abortCode.
bool ReportTree(TreeProgressCallback* const* progress, const Utf8String& path, bool flag,
                bool isFolder, int abortCode) {
  if (progress == nullptr || *progress == nullptr)
    return true;
  if ((*progress)->OnEntry(path, flag, isFolder))
    return true;
  ErrorCodeStack::Push(abortCode);
  return false;
}

}  // namespace

bool RemoveTreeVisitor::OnFile(const Utf8String& path, int& count) {
  bool deleted = FileUtil::Delete(path, m_force, 0, FileUtil::RETRY_INTERVAL_MS);
  if (deleted)
    ++count;
  if (!ReportTree(m_progress, path, deleted, false, ERR_DELETE_ABORTED))
    return false;
  return deleted;
}

// The sub-tree's count is added before success is looked at, so files deleted ahead of a failure
// or an abort still show up in the total.
bool RemoveTreeVisitor::OnDirectory(const Utf8String& path, int& count) {
  int subCount = 0;
  bool removed = FileUtil::RemoveDirectoryTree(path, m_force, m_progress, &subCount);
  count += subCount;
  if (!ReportTree(m_progress, path, removed, true, ERR_DELETE_ABORTED))
    return false;
  return removed;
}

bool CountMatchVisitor::OnFile(const Utf8String& path, int& count) {
  // An empty pattern counts no file, whatever MatchWildcard would answer for it.
  bool matched = !m_pattern.IsEmpty() && MatchWildcard(path, m_pattern);
  if (matched)
    ++count;
  return ReportTree(m_progress, path, matched, false, ERR_VISIT_ABORTED);
}

bool CountMatchVisitor::OnDirectory(const Utf8String& path, int& count) {
  // The folder is reported before it is entered, so a refusal here leaves its whole content
  // uncounted. Whether its path matches is only told to the callback; a folder that does not match
  // is still searched.
  if (!ReportTree(m_progress, path, MatchWildcard(path, m_pattern), true, ERR_VISIT_ABORTED)) {
    return false;
  }
  int subCount = 0;
  bool ok = FileUtil::CountMatchingFiles(path, m_pattern, m_progress, &subCount);
  count += subCount;
  return ok;
}

CopyTreeVisitor::CopyTreeVisitor(const Utf8String& destination, bool overwrite,
                                 CopyProgressCallback* const* progress)
    : m_destination(destination), m_overwrite(overwrite), m_progress(progress) {
  // Must come before any target is built: without the separator, folder "out" and file "a.txt"
  // would give "outa.txt".
  PathUtil::AppendSeparator(m_destination);
  if (!FileUtil::IsDirectory(m_destination)) {
    FileUtil::CreateDirectoryTree(m_destination);
  } else if (m_overwrite) {
    FileUtil::SetDirectoryReadOnly(m_destination, false);
  }
}

bool CopyTreeVisitor::CopyLink(const Utf8String& path, const Utf8String& target) {
  std::string linkTarget;
  // The link's text is carried over unchanged, so a relative link resolves from its new place. A
  // failed read skips both the loop and the rename and is reported at the end.
  int rc = Fs().ReadLink(ToNativePath(path), linkTarget);
  std::string nativeTarget = ToNativePath(target);
  // The new link is made under a name of its own and renamed into place, so nothing already in
  // the destination is lost on the way.
  std::string temp;
  for (int attempt = 0; rc == 0 && attempt < 100; ++attempt) {
    temp = files_detail::TempNameBeside(nativeTarget);
    rc = Fs().CreateSymlink(linkTarget, temp);
    // Only a name already taken is worth another try; any other result ends the loop. After 100
    // taken names, EEXIST is what gets reported.
    if (rc != EEXIST)
      break;
  }
  if (rc == 0) {
    rc = Fs().Rename(temp, nativeTarget);
    if (rc != 0)
      Fs().Unlink(temp);
  }
  if (rc != 0)
    files_detail::ReportSystemError(rc);
  return rc == 0;
}

bool CopyTreeVisitor::OnFile(const Utf8String& path, int& count) {
  Utf8String target = m_destination + PathUtil::GetFileName(path);
  auto targetKind = files_detail::EntryKindOf(ToNativePath(target));
  bool targetIsFile = targetKind != platform::fs::EntryKind::Missing &&
                      targetKind != platform::fs::EntryKind::Directory;
  // An existing file that may not be overwritten is a success without a copy: it is neither
  // counted nor reported, and the walk goes on.
  if (targetIsFile && !m_overwrite)
    return true;
  bool copied;
  // The kind is checked before opening, because opening the path would follow the link and copy
  // the content behind it.
  if (files_detail::EntryKindOf(ToNativePath(path)) == platform::fs::EntryKind::Symlink) {
    copied = CopyLink(path, target);
  } else {
    StdioFile source;
    if (!source.Open(path, "rb", 0))
      return false;
    copied = source.CopyToPath(target);
    source.Close();
  }
  if (copied)
    ++count;
  if (m_progress != nullptr && *m_progress != nullptr &&
      !(*m_progress)->OnCopied(path, target, copied)) {
    return false;
  }
  return copied;
}

bool CopyTreeVisitor::OnDirectory(const Utf8String& path, int& count) {
  Utf8String target = m_destination + PathUtil::GetFileName(path);
  int subCount = 0;
  bool ok = FileUtil::CopyDirectoryTree(path, target, m_overwrite, m_progress, &subCount);
  count += subCount;
  return ok;
}

}  // namespace orvyn::foundation
