#pragma once
// One walk over the records of an archive, for both passes of a restore: the check of the whole
// archive and the restore itself. The walk reads every bound through a cursor limited to the
// declared length and hands each record's data to a handler.

#include <cstdint>
#include <string>

#include "configbackup/archive/archive_cursor.h"
#include "configbackup/archive/archive_format.h"
#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

enum class WalkStatus { Ok, Corrupt, ReadError };

struct CharacterRecordHead {
  FileTime newestWrite = 0;
  uint64_t id = 0;
  uint32_t fileCount = 0;
  uint32_t endOffset = 0;
};

struct FileRecordHead {
  FileTimes times;
  std::string name;  // UTF-8, checked to be a plain settings file name
  uint32_t length = 0;
};

class ArchiveRecordHandler {
 public:
  virtual ~ArchiveRecordHandler() = default;
  // The cursor stands at the record's data; whatever the handler reads, the walk goes on from the
  // record's end.
  virtual WalkStatus CommonRecord(size_t index, uint32_t length, ArchiveCursor& cursor) = 0;
  // False passes over the character's file records.
  virtual bool BeginCharacter(const CharacterRecordHead& head) = 0;
  virtual WalkStatus FileRecord(const CharacterRecordHead& character, const FileRecordHead& file,
                                ArchiveCursor& cursor) = 0;
};

// Reads the header and checks the magic, the total size against the file's length and the
// checksum.
WalkStatus ReadArchiveHeader(BackupFile& file, ArchiveHeader& header);

// Walks the records after the header. Corrupt when a field, name or record runs past the declared
// length, a name is not a plain settings file name, a character's records do not end at its end
// offset or the records do not end at the total size.
WalkStatus WalkBackupArchive(BackupFile& file, const ArchiveHeader& header,
                             ArchiveRecordHandler& handler);

}  // namespace orvyn::configbackup
