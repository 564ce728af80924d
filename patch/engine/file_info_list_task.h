#pragma once
// Checks the files listed in one fileinfo.fiin by their size and SHA-1, one read per call.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/codec/sha1_context.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/file_check_ahead.h"
#include "patch/engine/file_check_task.h"

namespace orvyn::patch {

inline constexpr uint32_t FILE_INFO_ENTRY_SIZE = 96;
// Larger sizes cannot be real files and would overflow the totals.
inline constexpr uint64_t FILE_INFO_MAX_SIZE = uint64_t{1} << 62;

struct FileInfoEntry {
  uint64_t size = 0;
  uint8_t sha1[20] = {};
};

class FileInfoListTask : public FileCheckTask {
 public:
  FileInfoListTask(const Utf8String& fullPath, int32_t prefixLength);
  ~FileInfoListTask() override;

  bool Load();
  uint64_t TotalSize() const;
  bool Run() override;
  size_t EntryCount() const { return m_entries.size(); }
  // The listed files that are read, with their sizes, in the order the task reads them.
  std::vector<std::pair<Utf8String, uint64_t>> ListedFiles() const;
  // Takes what helpers read of the listed files ahead; the task reads the rest itself.
  void SetAhead(FileCheckAhead* ahead) { m_ahead = ahead; }

 private:
  bool FailEntry(int32_t code);
  // One piece of the current entry: read here, or taken from what a helper read.
  bool ReadPiece(const Utf8String& path, uint32_t piece);

  uint8_t m_header[1024] = {};
  std::map<Utf8String, FileInfoEntry> m_entries;
  std::map<Utf8String, FileInfoEntry>::iterator m_current;
  foundation::Win32File m_entryFile;
  Utf8String m_listFolder;
  foundation::Sha1Context m_sha;
  uint64_t m_bytesRead = 0;
  FileCheckAhead* m_ahead = nullptr;
  std::shared_ptr<FileCheckAhead::Job> m_aheadJob;  // the current entry's, while it serves
};

}  // namespace orvyn::patch
