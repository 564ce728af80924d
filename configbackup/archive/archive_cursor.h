#pragma once
// A buffered reader over an archive that never reads past the length the header declared: a field
// or record that would run past it is a damaged archive, not a read of whatever follows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

enum class CursorStatus {
  Ok,
  PastEnd,    // the archive ends before the field does
  ReadError,  // the file could not be read, or is shorter than it was
};

class ArchiveCursor {
 public:
  ArchiveCursor(BackupFile& file, uint64_t position, uint64_t end);

  uint64_t Position() const { return m_position; }
  uint64_t End() const { return m_end; }
  uint64_t Remaining() const { return m_end - m_position; }

  CursorStatus Read(void* out, size_t count);
  CursorStatus ReadU32(uint32_t& value);
  CursorStatus ReadU64(uint64_t& value);
  // Up to maxCount bytes, at least one, straight from the buffer; valid until the next call.
  CursorStatus ReadSome(size_t maxCount, const uint8_t*& data, size_t& count);
  // A position beyond the end is PastEnd.
  CursorStatus SeekTo(uint64_t position);

 private:
  CursorStatus Fill();

  BackupFile& m_file;
  uint64_t m_position;
  uint64_t m_end;
  std::vector<uint8_t> m_buffer;
  size_t m_bufferStart = 0;  // offset in m_buffer of the byte at m_position
  size_t m_bufferEnd = 0;
  bool m_fileAtPosition = false;  // the file's own position follows the buffer
};

// The 32-bit wrapping sum of every byte from the position to the end of the file, read in pieces
// of 16,384 bytes. False when a read fails.
bool SumArchiveBytes(BackupFile& file, uint64_t from, uint32_t& sum);

}  // namespace orvyn::configbackup
