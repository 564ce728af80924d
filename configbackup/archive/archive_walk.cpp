/*
 * Checks an archive's header and then walks its records in stored order: common records first,
 * then each character with its file records. ReadArchiveHeader must succeed first, because the
 * walk takes its end and its record counts from that header. One cursor is shared by the walk and
 * the handler, and Record puts it back at the record's end after each handler call. The first
 * status other than Ok stops the walk and is returned.
 */
#include "configbackup/archive/archive_walk.h"

#include <algorithm>

#include "configbackup/archive/archive_name.h"

namespace orvyn::configbackup {
namespace {

WalkStatus WalkStatusOf(CursorStatus status) {
  switch (status) {
    case CursorStatus::Ok:
      return WalkStatus::Ok;
    // A field beyond the declared end is a fault of the archive's contents, not of reading the
    // file.
    case CursorStatus::PastEnd:
      return WalkStatus::Corrupt;
    case CursorStatus::ReadError:
      break;
  }
  return WalkStatus::ReadError;
}

// Hands the record at the cursor to the handler and moves to its end.
template <typename HandOver>
WalkStatus Record(ArchiveCursor& cursor, uint32_t length, HandOver handOver) {
  // The length is checked before the handler runs, so no handler is given a record longer than
  // what is left of the archive.
  if (length > cursor.Remaining())
    return WalkStatus::Corrupt;
  // Taken before the handler moves the cursor; the seek below then works whether it read too
  // little, everything or too much.
  const uint64_t end = cursor.Position() + length;
  if (WalkStatus status = handOver(); status != WalkStatus::Ok)
    return status;
  return WalkStatusOf(cursor.SeekTo(end));
}

WalkStatus ReadFileRecordHead(ArchiveCursor& cursor, FileRecordHead& head) {
  uint32_t nameSize = 0;
  CursorStatus status = cursor.ReadU64(head.times.creation);
  if (status == CursorStatus::Ok)
    status = cursor.ReadU64(head.times.lastAccess);
  if (status == CursorStatus::Ok)
    status = cursor.ReadU64(head.times.lastWrite);
  if (status == CursorStatus::Ok)
    status = cursor.ReadU32(nameSize);
  if (status != CursorStatus::Ok)
    return WalkStatusOf(status);
  // Must come before the read, as nameBytes has a fixed size; DecodeArchiveName checks the same
  // limit only afterwards.
  if (nameSize > MAX_NAME_SIZE)
    return WalkStatus::Corrupt;
  uint8_t nameBytes[MAX_NAME_SIZE];
  if (status = cursor.Read(nameBytes, nameSize); status != CursorStatus::Ok)
    return WalkStatusOf(status);
  std::optional<std::string> name = DecodeArchiveName(nameBytes, nameSize);
  if (!name)
    return WalkStatus::Corrupt;
  head.name = std::move(*name);
  // The data length is not checked here; Record does that before the data is handed over.
  return WalkStatusOf(cursor.ReadU32(head.length));
}

WalkStatus WalkCharacter(ArchiveCursor& cursor, ArchiveRecordHandler& handler) {
  CharacterRecordHead head;
  CursorStatus status = cursor.ReadU64(head.newestWrite);
  if (status == CursorStatus::Ok)
    status = cursor.ReadU64(head.id);
  if (status == CursorStatus::Ok)
    status = cursor.ReadU32(head.fileCount);
  if (status == CursorStatus::Ok)
    status = cursor.ReadU32(head.endOffset);
  if (status != CursorStatus::Ok)
    return WalkStatusOf(status);
  // The end offset counts from the start of the archive. With two empty common records the first
  // character's head fills bytes 24 to 47, so its end offset must be at least 48. A smaller one
  // would send the walk backwards.
  if (head.endOffset < cursor.Position() || head.endOffset > cursor.End())
    return WalkStatus::Corrupt;
  // The file records passed over are not checked at all, so a handler that is to check the whole
  // archive must return true here.
  if (!handler.BeginCharacter(head))
    return WalkStatusOf(cursor.SeekTo(head.endOffset));
  // A huge file count cannot keep the loop going: each record takes at least 42 bytes (24 of
  // times, 4 of name size, 10 for ".dat" with its terminator, 4 of length), so the cursor soon
  // reaches its end.
  for (uint32_t i = 0; i < head.fileCount; ++i) {
    FileRecordHead file;
    if (WalkStatus walk = ReadFileRecordHead(cursor, file); walk != WalkStatus::Ok)
      return walk;
    WalkStatus walk =
        Record(cursor, file.length, [&] { return handler.FileRecord(head, file, cursor); });
    if (walk != WalkStatus::Ok)
      return walk;
  }
  // While the files are read only the archive's end limits them, so records that overrun the
  // character's end offset are found here, after the handler has seen them.
  return cursor.Position() == head.endOffset ? WalkStatus::Ok : WalkStatus::Corrupt;
}

}  // namespace

WalkStatus ReadArchiveHeader(BackupFile& file, ArchiveHeader& header) {
  uint64_t size = 0;
  if (file.GetSize(size) != 0 || file.Seek(0) != 0)
    return WalkStatus::ReadError;
  if (size < ARCHIVE_HEADER_SIZE)
    return WalkStatus::Corrupt;
  uint8_t bytes[ARCHIVE_HEADER_SIZE];
  size_t got = 0;
  if (file.Read(bytes, sizeof bytes, got) != 0)
    return WalkStatus::ReadError;
  if (got < sizeof bytes)
    return WalkStatus::Corrupt;
  header = DecodeArchiveHeader(bytes);
  // The size is compared as 64 bits, so a file of 4 GiB or more never matches the 32-bit field.
  if (header.magic != ARCHIVE_MAGIC || header.totalSize != size)
    return WalkStatus::Corrupt;
  uint32_t sum = 0;
  // The sum leaves out the header, which holds the checksum itself. Bytes 01 02 FF after the
  // header give 258.
  if (!SumArchiveBytes(file, ARCHIVE_HEADER_SIZE, sum))
    return WalkStatus::ReadError;
  return sum == header.checksum ? WalkStatus::Ok : WalkStatus::Corrupt;
}

WalkStatus WalkBackupArchive(BackupFile& file, const ArchiveHeader& header,
                             ArchiveRecordHandler& handler) {
  ArchiveCursor cursor(file, ARCHIVE_HEADER_SIZE, header.totalSize);
  // Only the first two common records are known; more would be read as characters and fail.
  const size_t commons = std::min<size_t>(header.commonCount, COMMON_RECORD_COUNT);
  // A header that declares fewer common records is accepted; the index tells the handler which one
  // it gets.
  for (size_t index = 0; index < commons; ++index) {
    uint32_t length = 0;
    if (WalkStatus status = WalkStatusOf(cursor.ReadU32(length)); status != WalkStatus::Ok)
      return status;
    WalkStatus status =
        Record(cursor, length, [&] { return handler.CommonRecord(index, length, cursor); });
    if (status != WalkStatus::Ok)
      return status;
  }
  for (uint32_t i = 0; i < header.characterCount; ++i) {
    if (WalkStatus status = WalkCharacter(cursor, handler); status != WalkStatus::Ok)
      return status;
  }
  // Bytes left over after the last character make the archive corrupt, even when the checksum
  // matches.
  return cursor.Position() == header.totalSize ? WalkStatus::Ok : WalkStatus::Corrupt;
}

}  // namespace orvyn::configbackup
