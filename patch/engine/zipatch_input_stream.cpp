#include "patch/engine/zipatch_input_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {

using foundation::ErrorCodeStack::Push;

ZiPatchInputStream::ZiPatchInputStream(uint64_t capacity) {
  while (capacity >= ZIPATCH_WINDOW_MINIMUM) {
    const bool split = capacity >= ZIPATCH_READ_AHEAD_MINIMUM;
    const uint64_t half = split ? ZIPATCH_READ_AHEAD_HALF : capacity;
    const uint64_t carry = split ? ZIPATCH_READ_AHEAD_CARRY : 0;
    m_buffers[0] = platform::AllocateLargeBuffer(carry + half);
    if (split && m_buffers[0])
      m_buffers[1] = platform::AllocateLargeBuffer(carry + half);
    if (m_buffers[0] && (!split || m_buffers[1])) {
      m_capacity = capacity;
      m_half = half;
      m_carry = carry;
      return;
    }
    m_buffers[0].reset();
    capacity /= 2;
  }
  m_capacity = 0;
}

ZiPatchInputStream::~ZiPatchInputStream() {
  DropReadAhead();
}

bool ZiPatchInputStream::Open(const foundation::Utf8String& path, const char* mode, int retries) {
  DropReadAhead();
  m_aheadFile.Close();
  return Win32File::Open(path, mode, retries);
}

void ZiPatchInputStream::Close() {
  DropReadAhead();
  m_aheadFile.Close();
  Win32File::Close();
}

void ZiPatchInputStream::ResetState() {
  DropReadAhead();
  m_windowCrcBlocks = 0;
  m_window = nullptr;
  m_windowStart = UINT64_MAX;
  m_windowLength = 0;
  m_bytesRead = 0;
  m_bytesWritten = 0;
  m_crc.Reset();
}

void ZiPatchInputStream::Deliver(const void* bytes, uint64_t count) {
  if (count == 0)
    return;
  m_bytesRead += count;
  m_crc.Update(bytes, static_cast<uint32_t>(count));
}

void ZiPatchInputStream::DeliverFromWindow(const uint8_t* bytes, uint64_t count, uint64_t offset) {
  constexpr uint64_t BLOCK = ZIPATCH_READ_AHEAD_CRC_BLOCK;
  const uint64_t end = offset + count;
  if (m_windowCrcBlocks == 0 || offset < m_windowCrcStart || count < 2 * BLOCK) {
    Deliver(bytes, count);
    return;
  }
  const uint64_t first = (offset - m_windowCrcStart + BLOCK - 1) / BLOCK;
  const uint64_t last = std::min((end - m_windowCrcStart) / BLOCK, m_windowCrcBlocks);
  if (first >= last) {
    Deliver(bytes, count);
    return;
  }
  m_bytesRead += count;
  const uint64_t head = m_windowCrcStart + first * BLOCK - offset;
  const uint64_t tail = m_windowCrcStart + last * BLOCK - offset;
  m_crc.Update(bytes, static_cast<uint32_t>(head));
  for (uint64_t block = first; block < last; ++block)
    m_crc.Join(m_windowCrcs[block], static_cast<uint32_t>(BLOCK));
  m_crc.Update(bytes + tail, static_cast<uint32_t>(count - tail));
}

void ZiPatchInputStream::SetFileSize(uint64_t size) {
  m_fileSize = size;
  if (!ReadsAhead() || m_secondHalfTouched || size <= m_half)
    return;
  m_secondHalfTouched = true;
  if (!m_helper)
    m_helper.emplace();
  m_helper->Post(
      [second = m_buffers[1].get(), length = m_carry + m_half] { std::memset(second, 0, length); });
}

bool ZiPatchInputStream::Seek(int64_t offset, int origin, int64_t* newPosition) {
  if (origin == SEEK_ORIGIN_CURRENT)
    m_bytesWritten += static_cast<uint64_t>(offset);
  return Win32File::Seek(offset, origin, newPosition);
}

bool ZiPatchInputStream::Read(void* buffer, uint32_t count, uint64_t* done) {
  bool ok = Win32File::Read(buffer, count, done);
  if (ok && !m_rawRead)
    Deliver(buffer, *done);
  return ok;
}

// The file layer's positioned read goes through Read; these reads must not count twice.
bool ZiPatchInputStream::RawReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) {
  m_rawRead = true;
  bool ok = Win32File::ReadAt(buffer, count, done, offset);
  m_rawRead = false;
  return ok;
}

bool ZiPatchInputStream::Write(const void* buffer, uint32_t count, uint64_t* done) {
  uint64_t written = 0;
  bool ok = Win32File::Write(buffer, count, &written);
  m_bytesWritten += written;
  if (ok)
    m_crc.Update(buffer, static_cast<uint32_t>(written));
  if (done != nullptr)
    *done = written;
  return ok;
}

bool ZiPatchInputStream::Peek(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) {
  return RawReadAt(buffer, count, done, offset);
}

bool ZiPatchInputStream::Grow(uint64_t wanted) {
  DropReadAhead();
  // The helper may still be touching the memory about to go.
  if (m_helper)
    m_helper->Drain();
  m_windowCrcBlocks = 0;
  m_window = nullptr;
  m_windowStart = UINT64_MAX;
  m_windowLength = 0;
  m_active = 0;
  if (ReadsAhead() && wanted <= ZIPATCH_READ_AHEAD_LARGEST_HALF) {
    platform::LargeBuffer first = platform::AllocateLargeBuffer(m_carry + wanted);
    platform::LargeBuffer second =
        first ? platform::AllocateLargeBuffer(m_carry + wanted) : platform::LargeBuffer();
    if (second) {
      m_buffers[0] = std::move(first);
      m_buffers[1] = std::move(second);
      m_half = wanted;
      return true;
    }
  }
  platform::LargeBuffer larger = platform::AllocateLargeBuffer(wanted);
  if (!larger) {
    Push(ERR_ZIP_WINDOW_ALLOC);
    return false;
  }
  m_buffers[0] = std::move(larger);
  m_buffers[1].reset();
  m_capacity = m_half = wanted;
  m_carry = 0;
  return true;
}

bool ZiPatchInputStream::Fill(uint64_t offset, uint64_t wanted) {
  // Reading on from the window: the helper reads what follows while this part is used.
  const bool onward =
      m_window != nullptr && offset >= m_windowStart && offset <= m_windowStart + m_windowLength;
  if (wanted > m_half) {
    if (!Grow(wanted))
      return false;
  } else if (TakeReadAhead(offset, wanted)) {
    StartReadAhead();
    return true;
  }
  // Only what the file still holds is read, so a size field read from the file never makes a
  // fill larger than the file.
  const uint64_t fill = std::min<uint64_t>(m_half, m_fileSize - offset);
  m_windowCrcBlocks = 0;
  m_window = nullptr;
  m_windowStart = UINT64_MAX;
  m_windowLength = 0;
  uint8_t* data = HalfData(m_active);
  uint64_t got = 0;
  if (!RawReadAt(data, static_cast<uint32_t>(fill), &got, offset))
    return false;
  m_window = data;
  m_windowStart = offset;
  m_windowLength = got;
  if (onward)
    StartReadAhead();
  return true;
}

bool ZiPatchInputStream::TakeReadAhead(uint64_t offset, uint64_t wanted) {
  if (!m_aheadPosted)
    return false;
  DropReadAhead();
  const uint64_t windowEnd = m_windowStart + m_windowLength;
  if (!m_aheadOk || m_aheadGot != m_aheadWanted || m_window == nullptr ||
      m_aheadStart != windowEnd || offset < m_windowStart || offset > windowEnd) {
    return false;
  }
  const uint64_t carried = windowEnd - offset;
  if (carried > m_carry || offset + wanted > m_aheadStart + m_aheadGot)
    return false;
  // The unread end of this half goes just before what the helper read into the other.
  const int next = 1 - m_active;
  uint8_t* start = HalfData(next) - carried;
  std::memcpy(start, m_window + (offset - m_windowStart), carried);
  m_active = next;
  m_window = start;
  m_windowStart = offset;
  m_windowLength = carried + m_aheadGot;
  m_windowCrcs.swap(m_aheadCrcs);
  m_windowCrcStart = m_aheadStart;
  m_windowCrcBlocks = m_aheadGot / ZIPATCH_READ_AHEAD_CRC_BLOCK;
  return true;
}

void ZiPatchInputStream::StartReadAhead() {
  const uint64_t windowEnd = m_windowStart + m_windowLength;
  if (!ReadsAhead() || windowEnd >= m_fileSize)
    return;
  // The helper reads the file this stream has open, through a handle of that very file: a file
  // put in its place since the open must not be read. Without one, the reader reads on alone.
  if (!m_aheadFile.IsOpen()) {
    foundation::ScopedErrorSuppression quiet;
    if (!m_aheadFile.OpenSameFile(*this))
      return;
  }
  if (!m_helper)
    m_helper.emplace();
  m_aheadStart = windowEnd;
  m_aheadWanted = std::min<uint64_t>(m_half, m_fileSize - windowEnd);
  m_aheadGot = 0;
  m_aheadOk = false;
  m_aheadPosted = true;
  m_aheadCrcs.resize(m_aheadWanted / ZIPATCH_READ_AHEAD_CRC_BLOCK);
  m_helper->Post([this, into = HalfData(1 - m_active), start = m_aheadStart, wanted = m_aheadWanted,
                  crcs = m_aheadCrcs.data()] {
    uint64_t got = 0;
    m_aheadOk = m_aheadFile.ReadAt(into, static_cast<uint32_t>(wanted), &got, start);
    m_aheadGot = got;
    for (uint64_t block = 0; block < got / ZIPATCH_READ_AHEAD_CRC_BLOCK; ++block) {
      crcs[block] = foundation::Crc32Hasher(into + block * ZIPATCH_READ_AHEAD_CRC_BLOCK,
                                            ZIPATCH_READ_AHEAD_CRC_BLOCK)
                        .GetValue();
    }
    // A failure here is the reader's to meet and report when it reads these bytes itself.
    foundation::ErrorCodeStack::Clear();
  });
}

void ZiPatchInputStream::DropReadAhead() {
  if (!m_aheadPosted)
    return;
  m_helper->Drain();
  m_aheadPosted = false;
}

const uint8_t* ZiPatchInputStream::ReadInPlace(uint32_t count, uint64_t* done, uint64_t offset,
                                               bool* failed) {
  *done = 0;
  *failed = false;
  if (!HasBuffer())
    return nullptr;
  const uint8_t* bytes = nullptr;
  if (m_window != nullptr && offset >= m_windowStart &&
      offset - m_windowStart + count <= m_windowLength) {
    bytes = m_window + (offset - m_windowStart);
    *done = count;
  } else if (offset < m_fileSize) {
    const uint64_t wanted = std::min<uint64_t>(count, m_fileSize - offset);
    if (!Fill(offset, wanted)) {
      *failed = true;
      return nullptr;
    }
    bytes = m_window;
    *done = std::min<uint64_t>(wanted, m_windowLength);
  } else {
    bytes = m_window != nullptr ? m_window : HalfData(m_active);
  }
  DeliverFromWindow(bytes, *done, offset);
  return bytes;
}

bool ZiPatchInputStream::WindowAt(uint64_t offset, const uint8_t** bytes,
                                  uint64_t* available) const {
  if (m_window == nullptr || offset < m_windowStart || offset >= m_windowStart + m_windowLength)
    return false;
  *bytes = m_window + (offset - m_windowStart);
  *available = m_windowStart + m_windowLength - offset;
  return true;
}

bool ZiPatchInputStream::ReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) {
  *done = 0;
  if (!HasBuffer()) {
    if (!RawReadAt(buffer, count, done, offset))
      return false;
    Deliver(buffer, *done);
    return true;
  }
  bool failed = false;
  const uint8_t* bytes = ReadInPlace(count, done, offset, &failed);
  if (failed)
    return false;
  // The bytes were counted and hashed where they lie; the copy changes nothing of that.
  if (*done > 0)
    std::memcpy(buffer, bytes, *done);
  return true;
}

}  // namespace orvyn::patch
