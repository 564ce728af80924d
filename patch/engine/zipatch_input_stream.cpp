#include "patch/engine/zipatch_input_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {

using foundation::ErrorCodeStack::Push;

ZiPatchInputStream::ZiPatchInputStream(uint64_t capacity) {
  while (capacity >= ZIPATCH_WINDOW_MINIMUM) {
    m_buffer.reset(new (std::nothrow) uint8_t[capacity]);
    if (m_buffer) {
      m_capacity = capacity;
      return;
    }
    capacity /= 2;
  }
  m_capacity = 0;
}

ZiPatchInputStream::~ZiPatchInputStream() = default;

void ZiPatchInputStream::ResetState() {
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

bool ZiPatchInputStream::ReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) {
  *done = 0;
  if (!m_buffer) {
    if (!RawReadAt(buffer, count, done, offset))
      return false;
    Deliver(buffer, *done);
    return true;
  }
  if (offset >= m_windowStart && m_windowStart != UINT64_MAX &&
      offset - m_windowStart + count <= m_windowLength) {
    std::memcpy(buffer, m_buffer.get() + (offset - m_windowStart), count);
    *done = count;
    Deliver(buffer, count);
    return true;
  }
  if (offset >= m_fileSize)
    return true;
  // Only what the file still holds can be asked for, so a size field read from the file never
  // makes the window larger than the file.
  uint64_t wanted = std::min<uint64_t>(count, m_fileSize - offset);
  if (wanted > m_capacity) {
    std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[wanted]);
    if (!larger) {
      Push(ERR_ZIP_WINDOW_ALLOC);
      return false;
    }
    m_buffer = std::move(larger);
    m_capacity = wanted;
  }
  uint64_t fill = std::min<uint64_t>(m_capacity, m_fileSize - offset);
  m_windowStart = UINT64_MAX;
  m_windowLength = 0;
  uint64_t got = 0;
  if (!RawReadAt(m_buffer.get(), static_cast<uint32_t>(fill), &got, offset)) {
    return false;
  }
  m_windowStart = offset;
  m_windowLength = got;
  uint64_t deliver = std::min<uint64_t>(wanted, got);
  std::memcpy(buffer, m_buffer.get(), deliver);
  *done = deliver;
  Deliver(buffer, deliver);
  return true;
}

}  // namespace orvyn::patch
