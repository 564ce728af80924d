/*
 * Serves an archive's bytes through one buffer and stops at a fixed end. Reads pass through
 * ReadSome, which calls Fill only once the buffer is used up. The file's own position normally
 * stands at the end of the buffered bytes, ahead of m_position, so moving the same file elsewhere
 * while a cursor is reading it would give wrong data. SumArchiveBytes works without a cursor and
 * moves the file itself.
 */
#include "configbackup/archive/archive_cursor.h"

#include <algorithm>
#include <cstring>

#include "configbackup/archive/archive_format.h"

namespace orvyn::configbackup {

ArchiveCursor::ArchiveCursor(BackupFile& file, uint64_t position, uint64_t end)
    : m_file(file), m_position(position), m_end(end), m_buffer(CHECKSUM_READ_SIZE) {}

// Needs an empty buffer and Remaining() above zero. Zero bytes read therefore means that the file
// is shorter than the declared end, which is a ReadError.
CursorStatus ArchiveCursor::Fill() {
  if (!m_fileAtPosition) {
    if (m_file.Seek(m_position) != 0)
      return CursorStatus::ReadError;
    m_fileAtPosition = true;
  }
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(m_buffer.size(), Remaining()));
  size_t got = 0;
  if (m_file.Read(m_buffer.data(), wanted, got) != 0 || got == 0) {
    // A failed read leaves the file's position unknown, so the next Fill must seek again.
    m_fileAtPosition = false;
    return CursorStatus::ReadError;
  }
  m_bufferStart = 0;
  m_bufferEnd = got;
  return CursorStatus::Ok;
}

CursorStatus ArchiveCursor::ReadSome(size_t maxCount, const uint8_t*& data, size_t& count) {
  data = nullptr;
  count = 0;
  if (maxCount == 0)
    return CursorStatus::Ok;
  if (Remaining() == 0)
    return CursorStatus::PastEnd;
  if (m_bufferStart == m_bufferEnd) {
    if (CursorStatus status = Fill(); status != CursorStatus::Ok)
      return status;
  }
  count = std::min(maxCount, m_bufferEnd - m_bufferStart);
  data = m_buffer.data() + m_bufferStart;
  m_bufferStart += count;
  m_position += count;
  return CursorStatus::Ok;
}

CursorStatus ArchiveCursor::Read(void* out, size_t count) {
  // Checked before copying, so a field that runs past the end consumes nothing. A ReadError
  // further down can leave the cursor moved and 'out' partly filled.
  if (count > Remaining())
    return CursorStatus::PastEnd;
  auto* bytes = static_cast<uint8_t*>(out);
  while (count > 0) {
    const uint8_t* data = nullptr;
    size_t got = 0;
    if (CursorStatus status = ReadSome(count, data, got); status != CursorStatus::Ok)
      return status;
    std::memcpy(bytes, data, got);
    bytes += got;
    count -= got;
  }
  return CursorStatus::Ok;
}

CursorStatus ArchiveCursor::ReadU32(uint32_t& value) {
  uint8_t bytes[4];
  CursorStatus status = Read(bytes, sizeof bytes);
  value = status == CursorStatus::Ok ? GetU32(bytes) : 0;
  return status;
}

CursorStatus ArchiveCursor::ReadU64(uint64_t& value) {
  uint8_t bytes[8];
  CursorStatus status = Read(bytes, sizeof bytes);
  value = status == CursorStatus::Ok ? GetU64(bytes) : 0;
  return status;
}

CursorStatus ArchiveCursor::SeekTo(uint64_t position) {
  if (position > m_end)
    return CursorStatus::PastEnd;
  // Within what the buffer holds the file need not move.
  const uint64_t bufferBase = m_position - m_bufferStart;
  // With 16,384 bytes buffered from offset 16 and m_position at 116, a seek to 50 only sets
  // m_bufferStart to 34. The buffer's end itself counts as inside, because the next Fill goes on
  // from there.
  if (position >= bufferBase && position <= bufferBase + m_bufferEnd) {
    m_bufferStart = static_cast<size_t>(position - bufferBase);
    m_position = position;
    return CursorStatus::Ok;
  }
  m_position = position;
  m_bufferStart = m_bufferEnd = 0;
  m_fileAtPosition = false;
  return CursorStatus::Ok;
}

bool SumArchiveBytes(BackupFile& file, uint64_t from, uint32_t& sum) {
  sum = 0;
  if (file.Seek(from) != 0)
    return false;
  std::vector<uint8_t> buffer(CHECKSUM_READ_SIZE);
  for (;;) {
    size_t got = 0;
    if (file.Read(buffer.data(), buffer.size(), got) != 0)
      return false;
    for (size_t i = 0; i < got; ++i)
      sum += buffer[i];
    // A short read marks the end of the file; a length that is an exact multiple of the buffer
    // takes one more read of zero bytes.
    if (got < buffer.size())
      return true;
  }
}

}  // namespace orvyn::configbackup
