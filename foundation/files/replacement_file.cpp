#include "foundation/files/replacement_file.h"

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_file.h"
#include "platform/core/win32_error.h"

namespace orvyn::foundation {

using files_detail::Fs;

ReplacementFile::~ReplacementFile() {
  Discard();
}

bool ReplacementFile::Open(const Utf8String& target, bool keepContents) {
  Discard();
  const std::string nativeTarget = files_detail::ToNativePath(target);
  files_detail::RemoveStaleTempsBeside(nativeTarget);
  const std::string temporary = files_detail::TempNameBeside(nativeTarget);
  if (!m_file.Open(Utf8String(temporary.c_str()), "w+b", 0))
    return false;
  m_temporary = temporary;
  m_target = target;
  platform::fs::FileStatus status;
  if (Fs().Status(nativeTarget, true, status) != 0 ||
      status.kind != platform::fs::EntryKind::Regular)
    return true;
  Fs().SetMode(temporary, status.mode);
  if (!keepContents)
    return true;
  Win32File old;
  uint64_t copied = 0;
  if (old.Open(target, "rb", 0) && m_file.CopyAll(old, &copied))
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
  const std::string nativeTarget = files_detail::ToNativePath(m_target);
  const int rc = Fs().Rename(m_temporary, nativeTarget);
  if (rc != 0) {
    files_detail::ReportSystemError(rc);
    Discard();
    return false;
  }
  m_temporary.clear();
  const size_t slash = nativeTarget.rfind('/');
  Fs().SyncDirectory(slash == std::string::npos ? "." : nativeTarget.substr(0, slash + 1));
  return true;
}

void ReplacementFile::Discard() {
  m_file.Close();
  if (!m_temporary.empty()) {
    Fs().Unlink(m_temporary);
    m_temporary.clear();
  }
}

}  // namespace orvyn::foundation
