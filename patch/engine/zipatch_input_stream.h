#pragma once
// The patch file as the reader sees it: a read-ahead window over the file and a running CRC-32
// over every byte delivered.

#include <cstdint>
#include <memory>

#include "foundation/codec/crc32_hasher.h"
#include "foundation/files/win32_file.h"

namespace orvyn::patch {

inline constexpr uint64_t ZIPATCH_WINDOW_CAPACITY = 41943040;
inline constexpr uint64_t ZIPATCH_WINDOW_MINIMUM = 500000;

class ZiPatchInputStream : public foundation::Win32File {
 public:
  // Tries the capacity, halving it after each failed allocation while it stays at least 500,000
  // bytes; without any buffer the stream reads straight from the file.
  explicit ZiPatchInputStream(uint64_t capacity = ZIPATCH_WINDOW_CAPACITY);
  ~ZiPatchInputStream() override;

  bool Seek(int64_t offset, int origin, int64_t* newPosition) override;
  bool Read(void* buffer, uint32_t count, uint64_t* done) override;
  bool Write(const void* buffer, uint32_t count, uint64_t* done) override;
  // Through the window; past the end delivers only what is there.
  bool ReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) override;
  // Straight from the file: no window, no CRC, no count.
  bool Peek(void* buffer, uint32_t count, uint64_t* done, uint64_t offset);

  // Forgets the window and the counters (the buffer stays).
  void ResetState();
  void ResetCrc() { m_crc.Reset(); }
  uint32_t GetCrc() const { return m_crc.GetValue(); }
  void SetFileSize(uint64_t size) { m_fileSize = size; }
  uint64_t GetFileSize() const { return m_fileSize; }
  uint64_t GetBytesRead() const { return m_bytesRead; }
  void SetBytesRead(uint64_t count) { m_bytesRead = count; }
  uint64_t GetBytesWritten() const { return m_bytesWritten; }
  uint64_t GetCapacity() const { return m_capacity; }
  bool HasBuffer() const { return m_buffer != nullptr; }

 private:
  void Deliver(const void* bytes, uint64_t count);
  bool RawReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset);

  bool m_rawRead = false;

  std::unique_ptr<uint8_t[]> m_buffer;
  uint64_t m_capacity = 0;
  uint64_t m_windowStart = UINT64_MAX;
  uint64_t m_windowLength = 0;
  uint64_t m_fileSize = 0;
  uint64_t m_bytesRead = 0;
  uint64_t m_bytesWritten = 0;
  foundation::Crc32Hasher m_crc;
};

}  // namespace orvyn::patch
