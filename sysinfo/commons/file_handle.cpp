/*
 * Turns the platform's error codes into plain answers: an invalid handle, a short count, zero or
 * nothing. Open gets the handle from the current file system, and the other calls work on it or
 * give up at once when there is none. After Close the object is empty and can take another file by
 * move assignment.
 */
#include "sysinfo/commons/file_handle.h"

#include <utility>

namespace orvyn::sysinfo {

FileHandle::FileHandle(std::unique_ptr<platform::fs::FileHandle> handle)
    : m_handle(std::move(handle)) {}

FileHandle::~FileHandle() {
  Close();
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test, a move onto itself would close the file it is meant to keep.
  if (this != &other) {
    Close();
    m_handle = std::move(other.m_handle);
  }
  return *this;
}

FileHandle FileHandle::Open(const std::string& path, platform::fs::Access access,
                            platform::fs::Disposition disposition) {
  std::unique_ptr<platform::fs::FileHandle> handle;
  if (platform::fs::CurrentFileSystem().Open(path, access, disposition, handle) != 0)
    return FileHandle();
  return FileHandle(std::move(handle));
}

void FileHandle::Close() {
  if (m_handle) {
    m_handle->Close();
    // Leaves the object empty, so a second Close, such as the destructor's, does nothing.
    m_handle.reset();
  }
}

uint64_t FileHandle::GetSize() {
  if (!m_handle)
    return 0;
  uint64_t size = 0;
  // A failed query gives 0 too, just like an empty file.
  return m_handle->GetSize(size) == 0 ? size : 0;
}

uint32_t FileHandle::Read(void* buffer, uint32_t count) {
  if (!m_handle)
    return 0;
  auto* bytes = static_cast<char*>(buffer);
  uint32_t total = 0;
  while (total < count) {
    size_t done = 0;
    // No bytes without an error is the end of the file; going on would loop forever. Bytes from
    // earlier rounds still count: 4 read and then a failure gives 4.
    if (m_handle->Read(bytes + total, count - total, done) != 0 || done == 0)
      break;
    total += static_cast<uint32_t>(done);
  }
  return total;
}

uint32_t FileHandle::Write(const void* buffer, uint32_t count) {
  if (!m_handle)
    return 0;
  const auto* bytes = static_cast<const char*>(buffer);
  uint32_t total = 0;
  while (total < count) {
    size_t done = 0;
    if (m_handle->Write(bytes + total, count - total, done) != 0 || done == 0)
      break;
    total += static_cast<uint32_t>(done);
  }
  return total;
}

std::optional<int64_t> FileHandle::Seek(int64_t offset, platform::fs::SeekOrigin origin) {
  if (!m_handle)
    return std::nullopt;
  int64_t position = 0;
  if (m_handle->Seek(offset, origin, position) != 0)
    return std::nullopt;
  return position;
}

}  // namespace orvyn::sysinfo
