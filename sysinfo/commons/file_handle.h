#pragma once
// Holds one open file of the tools (or none). Reads and writes answer how many bytes they moved,
// 0 when there is no file or nothing could be moved; the tools compare that with what they asked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/fs/file_system.h"

namespace orvyn::sysinfo {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(std::unique_ptr<platform::fs::FileHandle> handle);
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept = default;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens through the process's file system; an invalid handle when that fails.
  static FileHandle Open(const std::string& path, platform::fs::Access access,
                         platform::fs::Disposition disposition);

  bool IsValid() const { return m_handle != nullptr; }
  void Close();
  // The file's length; the position is kept. 0 when there is no file.
  uint64_t GetSize();
  // Keeps reading (or writing) until `count` bytes are moved, the file ends or a call fails.
  uint32_t Read(void* buffer, uint32_t count);
  uint32_t Write(const void* buffer, uint32_t count);
  // The new position, nothing when there is no file or the move fails.
  std::optional<int64_t> Seek(int64_t offset, platform::fs::SeekOrigin origin);

 private:
  std::unique_ptr<platform::fs::FileHandle> m_handle;
};

}  // namespace orvyn::sysinfo
