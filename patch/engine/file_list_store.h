#pragma once
// The file check: every ArcPack file and every fileinfo.fiin list below the install folder,
// checked a bounded step at a time by whoever drives it.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "foundation/text/utf8_string.h"
#include "patch/engine/file_check_ahead.h"
#include "patch/engine/file_check_task.h"

namespace orvyn::patch {

using foundation::Utf8String;

class FileListStore {
 public:
  using Filter = std::function<int(const char* relativePath)>;

  // Helpers read and hash ahead of the steps (FileCheckAhead); 0 makes the check read alone.
  explicit FileListStore(unsigned helpers = FileCheckAhead::HelpersForCallingThread());
  ~FileListStore();
  FileListStore(const FileListStore&) = delete;
  FileListStore& operator=(const FileListStore&) = delete;

  // False when a file could not be opened or a list could not be loaded; a list that cannot be
  // loaded also ends the check at its first step with the list's code.
  bool Load(const Utf8String& checkFolder);
  // Fills the pair (bytes done, bytes total). True while files remain; false when the check has
  // finished (failing code 0) or failed (the code is pushed on the caller's stack).
  bool Step(uint64_t pair[2]);

  void SetFilter(Filter filter) { m_filter = std::move(filter); }
  int32_t FailingCode() const { return m_failingCode; }
  const Utf8String& FailingName() const { return m_failingName; }
  uint64_t TotalBytes() const { return m_totalBytes; }
  const std::set<Utf8String>& AllFiles() const { return m_allFiles; }
  const std::set<Utf8String>& FilesToCheck() const { return m_filesToCheck; }

 private:
  std::unique_ptr<FileCheckTask> MakeTask(const Utf8String& fullPath);

  std::set<Utf8String> m_allFiles;
  std::set<Utf8String> m_filesToCheck;
  std::set<Utf8String>::const_iterator m_currentFile;
  uint64_t m_totalBytes = 0;
  // Lent to each task the store makes; before the task, so it goes after it.
  std::unique_ptr<uint8_t[]> m_readBuffer;
  std::unique_ptr<FileCheckTask> m_task;
  bool m_startNext = false;
  uint64_t m_progress[2] = {0, 0};
  int32_t m_prefixLength = 0;
  int32_t m_failingCode = 0;
  Utf8String m_failingName;
  uint64_t m_finishedBytes = 0;
  Filter m_filter;
  int32_t m_loadFailureCode = 0;
  unsigned m_helpers;
  std::unique_ptr<FileCheckAhead> m_ahead;  // while files remain to be checked
};

}  // namespace orvyn::patch
