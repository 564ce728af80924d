#pragma once
// The patch file as the reader sees it: a read-ahead window over the file and a running CRC-32
// over every byte delivered.
//
// A window of 8 MiB or more reads ahead: two halves of 4 MiB take turns, the reader working
// through one while a helper thread reads the next part of the file into the other through a
// handle of its own, so the reader rarely waits for the disk and the bytes it uses are still in
// the processor's cache. A read larger than a half makes both halves that large (up to 16 MiB;
// beyond, the window becomes one buffer of that size, as a plain window grows). The bytes
// delivered, their counts and CRC, and every failure are those of a plain window: a read the
// helper did not finish, or finished otherwise, is made again by the reader itself.
//
// The helper also hashes what it read, in blocks: a delivery that spans whole blocks of it joins
// their CRC-32 into the running one instead of hashing those bytes again on the reader's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/codec/crc32_hasher.h"
#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"
#include "foundation/threads/serial_worker.h"
#include "platform/core/large_buffer.h"

namespace orvyn::patch {

inline constexpr uint64_t ZIPATCH_WINDOW_CAPACITY = 41943040;
inline constexpr uint64_t ZIPATCH_WINDOW_MINIMUM = 500000;
// The smallest window that reads ahead, the size of its halves, and the largest they grow to.
inline constexpr uint64_t ZIPATCH_READ_AHEAD_MINIMUM = 8388608;
inline constexpr uint64_t ZIPATCH_READ_AHEAD_HALF = 4194304;
inline constexpr uint64_t ZIPATCH_READ_AHEAD_LARGEST_HALF = 16777216;
// Room before each half for the unread end of the other, so a read that runs over the end of one
// half still lands in one piece of memory.
inline constexpr uint64_t ZIPATCH_READ_AHEAD_CARRY = 1048576;
// The blocks the helper hashes what it read in.
inline constexpr uint32_t ZIPATCH_READ_AHEAD_CRC_BLOCK = 16384;

class ZiPatchInputStream : public foundation::Win32File {
 public:
  // Tries the capacity, halving it after each failed allocation while it stays at least 500,000
  // bytes; without any buffer the stream reads straight from the file.
  explicit ZiPatchInputStream(uint64_t capacity = ZIPATCH_WINDOW_CAPACITY);
  ~ZiPatchInputStream() override;

  // Win32File's, and with a split window the helper's own handle of the same open file (never
  // reached by its name) is made when the helper is first given a read.
  bool Open(const foundation::Utf8String& path, const char* mode, int retries);
  // Stops the helper and closes both handles.
  void Close();

  bool Seek(int64_t offset, int origin, int64_t* newPosition) override;
  bool Read(void* buffer, uint32_t count, uint64_t* done) override;
  bool Write(const void* buffer, uint32_t count, uint64_t* done) override;
  // Through the window; past the end delivers only what is there.
  bool ReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) override;
  // As ReadAt, but the bytes stay in the window: the result points at them until the next read
  // or close. Null (with *done 0 and nothing counted) when the stream has no window: the caller
  // reads with ReadAt then. A failed read is null with the file layer's code pushed.
  const uint8_t* ReadInPlace(uint32_t count, uint64_t* done, uint64_t offset, bool* failed);
  // What the window holds from the offset on, without reading, counting or hashing anything;
  // false when the offset is not in the window.
  bool WindowAt(uint64_t offset, const uint8_t** bytes, uint64_t* available) const;
  // Straight from the file: no window, no CRC, no count.
  bool Peek(void* buffer, uint32_t count, uint64_t* done, uint64_t offset);

  // Forgets the window and the counters (the buffers stay).
  void ResetState();
  void ResetCrc() { m_crc.Reset(); }
  uint32_t GetCrc() const { return m_crc.GetValue(); }
  // Set by the reader after each open. A file that the window will read ahead in has the helper
  // touch the memory of the other half at once, while the reader fills the first: fresh memory
  // costs far more on its first touch than the filling on some machines.
  void SetFileSize(uint64_t size);
  uint64_t GetFileSize() const { return m_fileSize; }
  uint64_t GetBytesRead() const { return m_bytesRead; }
  void SetBytesRead(uint64_t count) { m_bytesRead = count; }
  uint64_t GetBytesWritten() const { return m_bytesWritten; }
  uint64_t GetCapacity() const { return m_capacity; }
  bool HasBuffer() const { return m_buffers[0] != nullptr; }
  bool ReadsAhead() const { return m_buffers[1] != nullptr; }

 private:
  void Deliver(const void* bytes, uint64_t count);
  // As Deliver, for bytes of the window at this file offset.
  void DeliverFromWindow(const uint8_t* bytes, uint64_t count, uint64_t offset);
  bool RawReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset);
  // Makes the window hold the bytes from the offset on, up to `wanted` of them as far as the file
  // has them; false when the file could not be read (the code pushed).
  bool Fill(uint64_t offset, uint64_t wanted);
  bool TakeReadAhead(uint64_t offset, uint64_t wanted);
  // Makes room for one read larger than a half; the window is empty afterwards.
  bool Grow(uint64_t wanted);
  void StartReadAhead();
  void DropReadAhead();
  uint8_t* HalfData(int half) const { return m_buffers[half].get() + m_carry; }

  bool m_rawRead = false;

  platform::LargeBuffer m_buffers[2];
  uint64_t m_capacity = 0;
  uint64_t m_half = 0;  // bytes one fill reads
  uint64_t m_carry = 0;
  int m_active = 0;
  const uint8_t* m_window = nullptr;
  uint64_t m_windowStart = UINT64_MAX;
  uint64_t m_windowLength = 0;
  uint64_t m_fileSize = 0;
  uint64_t m_bytesRead = 0;
  uint64_t m_bytesWritten = 0;
  foundation::Crc32Hasher m_crc;

  // The helper's read of the bytes after the window into the other half, through a handle of the
  // stream's own open file.
  foundation::Win32File m_aheadFile;
  bool m_aheadPosted = false;
  uint64_t m_aheadStart = 0;
  uint64_t m_aheadWanted = 0;
  uint64_t m_aheadGot = 0;
  bool m_aheadOk = false;
  bool m_secondHalfTouched = false;
  // The CRC-32 of each whole block of the helper's read, and of the part of the window it read.
  std::vector<uint32_t> m_aheadCrcs;
  std::vector<uint32_t> m_windowCrcs;
  uint64_t m_windowCrcStart = 0;
  uint64_t m_windowCrcBlocks = 0;
  std::optional<foundation::SerialWorker> m_helper;  // last: stopped before what it touches goes
};

}  // namespace orvyn::patch
