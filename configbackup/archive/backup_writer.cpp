/*
 * Writes a backup archive: a header, the common settings files, then a record for each character
 * folder that the scan found. WriteBackupArchive sends these through an ArchiveWriter, whose
 * running position supplies the offsets and, at the end, the total size. Lengths and end offsets
 * are written as 0 and patched once their data is in place. The real header comes last, because
 * its size, count and checksum depend on what was written before it. The output is built in a
 * ReplacingFile, and Commit is the final step, so an error return before it leaves the backup
 * uncommitted.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "configbackup/archive/archive_cursor.h"
#include "configbackup/archive/archive_name.h"
#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/character_folders.h"
#include "configbackup/archive/record_codec.h"
#include "configbackup/archive/replacing_file.h"

namespace orvyn::configbackup {
namespace {

// The total size and the patched fields are 32-bit, so an archive may hold at most 4294967295
// bytes.
constexpr uint64_t kMaxArchiveSize = std::numeric_limits<uint32_t>::max();

// Writes the archive in one forward pass and fills in each length and end offset once the bytes
// they count are written. Every failure ends the backup: no field may disagree with its data.
class ArchiveWriter {
 public:
  ArchiveWriter(BackupFileSystem& fs, BackupFile& file) : m_fs(fs), m_file(file) {}

  uint64_t Position() const { return m_position; }

  // The position moves only after a successful write, and the limit is checked after that. A false
  // return can therefore leave bytes in the file, and the caller must give up rather than go on.
  bool Write(const void* data, size_t size) {
    if (m_file.Write(data, size) != 0)
      return false;
    m_position += size;
    return m_position <= kMaxArchiveSize;
  }

  bool WriteU32(uint32_t value) {
    uint8_t bytes[4];
    PutU32(bytes, value);
    return Write(bytes, sizeof bytes);
  }

  bool WriteU64(uint64_t value) {
    uint8_t bytes[8];
    PutU64(bytes, value);
    return Write(bytes, sizeof bytes);
  }

  // Writes the value at an earlier position and comes back to the end.
  bool PatchU32(uint64_t at, uint64_t value) {
    if (value > std::numeric_limits<uint32_t>::max())
      return false;
    uint8_t bytes[4];
    PutU32(bytes, static_cast<uint32_t>(value));
    return m_file.Seek(at) == 0 && m_file.Write(bytes, sizeof bytes) == 0 &&
           m_file.Seek(m_position) == 0;
  }

  // A length field and the file's zlib stream; a file that cannot be opened keeps length 0.
  bool StoreFile(const std::string& sourcePath) {
    // Remembers where the length goes. With the field at 100 and a stream of 50 bytes, the
    // position runs from 104 to 154, 50 is patched in at 100, and writing resumes at 154.
    const uint64_t lengthAt = m_position;
    if (!WriteU32(0))
      return false;
    const DeflateResult result = DeflateFileToArchive(m_fs, m_file, sourcePath);
    switch (result.outcome) {
      case DeflateResult::Outcome::SourceUnavailable:
        // The 0 already written stands as the length, which a restore takes as a file the backup
        // did not have.
        return true;
      case DeflateResult::Outcome::Failed:
        return false;
      case DeflateResult::Outcome::Stored:
        break;
    }
    // The stream went straight to the file and not through Write, so its bytes are added here.
    // This must come before PatchU32, which seeks back to m_position.
    m_position += result.written;
    return m_position <= kMaxArchiveSize && PatchU32(lengthAt, result.written);
  }

 private:
  BackupFileSystem& m_fs;
  BackupFile& m_file;
  uint64_t m_position = 0;
};

// Goes to the file directly, because the provisional header's bytes are already counted in the
// writer's position.
bool WriteHeader(BackupFile& file, const ArchiveHeader& header) {
  uint8_t bytes[ARCHIVE_HEADER_SIZE];
  EncodeArchiveHeader(header, bytes);
  return file.Seek(0) == 0 && file.Write(bytes, sizeof bytes) == 0;
}

bool WriteCharacterRecord(ArchiveWriter& writer, const std::string& userFolder,
                          const CharacterFolderEntry& folder) {
  if (folder.files.size() > std::numeric_limits<uint32_t>::max())
    return false;
  if (!writer.WriteU64(folder.newestWrite) || !writer.WriteU64(ParseCharacterId(folder.name)) ||
      !writer.WriteU32(static_cast<uint32_t>(folder.files.size()))) {
    return false;
  }
  // The end offset sits 20 bytes into the record, after two 64-bit fields and the 32-bit file
  // count. The value patched in later is counted from the start of the archive, header included.
  const uint64_t endOffsetAt = writer.Position();
  if (!writer.WriteU32(0))
    return false;
  const std::string folderPath = JoinPath(userFolder, folder.name);
  for (const CharacterFileEntry& file : folder.files) {
    // The scan took only names that encode.
    const std::optional<std::string> name = EncodeArchiveName(file.name);
    if (!name)
      return false;
    if (!writer.WriteU64(file.times.creation) || !writer.WriteU64(file.times.lastAccess) ||
        !writer.WriteU64(file.times.lastWrite) ||
        !writer.WriteU32(static_cast<uint32_t>(name->size())) ||
        !writer.Write(name->data(), name->size()) ||
        !writer.StoreFile(JoinPath(folderPath, file.name))) {
      return false;
    }
  }
  return writer.PatchU32(endOffsetAt, writer.Position());
}

}  // namespace

int WriteBackupArchive(const BackupPlace& place, const std::string& path) {
  EntryInfo info;
  if (!place.userFolder || place.fs.GetInfo(*place.userFolder, info) != 0 ||
      info.type != EntryType::Folder) {
    return BACKUP_ERR_NO_USER_FOLDER;
  }
  CharacterFolderList list;
  ScanCharacterFolders(place.fs, place.userFolder, list);
  // The header counts characters in 16 bits; a count that wrapped would lose characters.
  if (list.folders.size() > std::numeric_limits<uint16_t>::max())
    return BACKUP_ERR_CREATE_ARCHIVE;

  std::string folderPath;
  std::string name;
  SplitLastName(path, folderPath, name);
  std::unique_ptr<BackupFolder> folder;
  if (name.empty() || place.fs.OpenFolder(folderPath, folder) != 0)
    return BACKUP_ERR_CREATE_ARCHIVE;
  ReplacingFile archive(*folder);
  if (archive.Create(name) != 0)
    return BACKUP_ERR_CREATE_ARCHIVE;
  ArchiveWriter writer(place.fs, archive.File());
  ArchiveHeader header;
  // Reserves the header's space, so that positions count from the start of the file and the data
  // lands behind the header.
  uint8_t provisional[ARCHIVE_HEADER_SIZE];
  EncodeArchiveHeader(header, provisional);
  if (!writer.Write(provisional, sizeof provisional))
    return BACKUP_ERR_CREATE_ARCHIVE;
  // These files carry no name in the archive: a restore finds the name by index in the same array.
  // A file that is absent must still leave its length field, or the later ones would shift.
  for (std::string_view name : COMMON_FILE_NAMES) {
    if (!writer.StoreFile(JoinPath(*place.userFolder, name)))
      return BACKUP_ERR_CREATE_ARCHIVE;
  }
  for (const CharacterFolderEntry& folder : list.folders) {
    if (!WriteCharacterRecord(writer, *place.userFolder, folder))
      return BACKUP_ERR_CREATE_ARCHIVE;
  }

  // The checksum is taken from what the file holds, read back.
  header.totalSize = static_cast<uint32_t>(writer.Position());
  header.characterCount = static_cast<uint16_t>(list.folders.size());
  // The order of the conditions matters: the checksum has to be in the header before WriteHeader
  // encodes it, and the header in the file before Commit.
  uint64_t size = 0;
  if (archive.File().GetSize(size) != 0 || size != writer.Position() ||
      !SumArchiveBytes(archive.File(), ARCHIVE_HEADER_SIZE, header.checksum) ||
      !WriteHeader(archive.File(), header) || archive.Commit() != 0) {
    return BACKUP_ERR_CREATE_ARCHIVE;
  }
  return BACKUP_OK;
}

}  // namespace orvyn::configbackup
