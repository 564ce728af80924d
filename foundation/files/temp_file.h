#pragma once
// A temporary file beside a target, which takes the target's place only when committed; one that
// is dropped uncommitted is removed. The base of every crash-safe write.

#include <memory>
#include <string>

#include "platform/fs/file_system.h"

namespace orvyn::foundation::files_detail {

// A name for a temporary entry in the target's folder, hidden, unlikely to be taken and never the
// same twice in this process: ".<name>.tmp<process id>-<serial>".
std::string TempNameBeside(const std::string& nativeTarget);
// Removes the temporary files beside the target that a writer which no longer runs left there
// (killed between its create and its rename). Every writer of the target calls it first, so no
// such file outlasts the next write.
void RemoveStaleTempsBeside(const std::string& nativeTarget);
// The same for the file at the name in a folder held by its handle.
void RemoveStaleTempsIn(platform::fs::FolderHandle& folder, const std::string& name);

class TempFileBeside {
 public:
  TempFileBeside() = default;
  ~TempFileBeside();
  TempFileBeside(const TempFileBeside&) = delete;
  TempFileBeside& operator=(const TempFileBeside&) = delete;

  // Creates the file (and, when asked, the target's missing folders). Answers 0 or an errno.
  int Create(const std::string& nativeTarget, bool createFolders);
  platform::fs::FileHandle& Handle() { return *m_handle; }
  const std::string& Path() const { return m_path; }

  // Writes all bytes; a write the disk cuts short is a full disk.
  int WriteAll(const void* data, size_t size);
  // Flushes to the disk, closes and renames over the target (replace) or next to it (no replace:
  // EEXIST when the target appeared). Answers 0 or an errno; on failure the file is removed.
  int Commit(bool replace);
  void Discard();

 private:
  std::unique_ptr<platform::fs::FileHandle> m_handle;
  std::string m_path;
  std::string m_target;
};

}  // namespace orvyn::foundation::files_detail
