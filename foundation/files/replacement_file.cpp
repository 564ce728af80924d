/*
 * Writes a target's new contents to a temporary file in the same folder and renames it into place.
 * Open comes first, then writes through File, then Commit or Discard; the destructor discards
 * whatever is left. A non-empty m_temporary marks a file still to be removed, and m_folder must
 * stay open until that removal or the rename is done.
 */
#include "foundation/files/replacement_file.h"

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_file.h"
#include "platform/core/win32_error.h"

namespace orvyn::foundation {

using files_detail::Fs;

ReplacementFile::~ReplacementFile() {
  Discard();
}

bool ReplacementFile::Open(const Utf8String& base, const Utf8String& relative, bool keepContents) {
  Discard();
  Utf8String folderPart;
  Utf8String name;
  SplitBeneath(relative, &folderPart, &name);
  m_folder = OpenFolderBeneath(base, folderPart, true);
  if (!m_folder)
    return false;
  const std::string nativeName = files_detail::ToNativePath(name);
  files_detail::RemoveStaleTempsIn(*m_folder, nativeName);
  const std::string temporary = files_detail::TempNameBeside(nativeName);
  if (!m_file.OpenIn(*m_folder, Utf8String(temporary.c_str()), "w+b")) {
    m_folder.reset();
    return false;
  }
  m_temporary = temporary;
  m_name = nativeName;
  m_target = base;
  m_target += "/";
  m_target += relative;
  platform::fs::FileStatus status;
  // With no regular file at the target there is nothing to keep, so the replacement starts empty
  // even when keepContents is set.
  if (m_folder->Status(nativeName, status) != 0 || status.kind != platform::fs::EntryKind::Regular)
    return true;
  m_folder->SetMode(temporary, status.mode);
  if (!keepContents)
    return true;
  Win32File old;
  uint64_t copied = 0;
  if (old.OpenIn(*m_folder, name, "rb") && m_file.CopyAll(old, &copied))
    return true;
  Discard();
  return false;
}

bool ReplacementFile::Commit() {
  if (!m_file.IsOpen()) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_HANDLE);
    return false;
  }
  if (!m_file.Flush()) {
    Discard();
    return false;
  }
  m_file.Close();
  const int rc = m_folder->Rename(m_temporary, m_name);
  if (rc != 0) {
    files_detail::ReportSystemError(rc);
    Discard();
    return false;
  }
  // The temporary name no longer exists after the rename; clearing it stops Discard from trying to
  // remove it.
  m_temporary.clear();
  const std::string nativeTarget = files_detail::ToNativePath(m_target);
  const size_t slash = nativeTarget.rfind('/');
  // Syncs the folder that records the rename. The target is already in place, so the outcome does
  // not change the result.
  Fs().SyncDirectory(slash == std::string::npos ? "." : nativeTarget.substr(0, slash + 1));
  m_folder.reset();
  return true;
}

void ReplacementFile::Discard() {
  m_file.Close();
  if (!m_temporary.empty() && m_folder)
    m_folder->Unlink(m_temporary);
  m_temporary.clear();
  m_folder.reset();
}

}  // namespace orvyn::foundation
