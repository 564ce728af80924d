#include <cerrno>
#include <map>
#include <memory>

#include "configbackup/archive/archive_walk.h"
#include "configbackup/archive/backup_archive.h"
#include "configbackup/archive/character_folders.h"
#include "configbackup/archive/game_config_fixup.h"
#include "configbackup/archive/record_codec.h"
#include "configbackup/archive/replacing_file.h"

namespace orvyn::configbackup {
namespace {

// A sink that failed is the writer's failure, not the archive's: the restore counts it itself.
WalkStatus FromInflate(InflateStatus status) {
  switch (status) {
    case InflateStatus::Ok:
    case InflateStatus::SinkFailed:
      return WalkStatus::Ok;
    case InflateStatus::Corrupt:
      return WalkStatus::Corrupt;
    case InflateStatus::ReadError:
      break;
  }
  return WalkStatus::ReadError;
}

// Inflates every stream to nothing: the archive is whole before any file is touched.
class ArchiveCheck final : public ArchiveRecordHandler {
 public:
  WalkStatus CommonRecord(size_t, uint32_t length, ArchiveCursor& cursor) override {
    return Check(length, cursor);
  }
  bool BeginCharacter(const CharacterRecordHead&) override { return true; }
  WalkStatus FileRecord(const CharacterRecordHead&, const FileRecordHead& file,
                        ArchiveCursor& cursor) override {
    return Check(file.length, cursor);
  }

 private:
  static WalkStatus Check(uint32_t length, ArchiveCursor& cursor) {
    // A length of 0 is a file the backup did not find.
    if (length == 0)
      return WalkStatus::Ok;
    const InflateStatus status = InflateRecord(
        cursor, length, [](const uint8_t*, size_t) { return 0; }, MAX_INFLATED_FILE_SIZE);
    return status == InflateStatus::Ok ? WalkStatus::Ok : FromInflate(status);
  }
};

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    c = LowerAscii(c);
  return folded;
}

class ArchiveRestore final : public ArchiveRecordHandler {
 public:
  ArchiveRestore(BackupFolder& userFolder, const CharacterFolderList& local, bool overwriteAll)
      : m_userFolder(userFolder), m_local(local), m_overwriteAll(overwriteAll) {}

  // Some file or folder that the archive should have written was not.
  bool WroteLess() const { return m_wroteLess; }

  WalkStatus CommonRecord(size_t index, uint32_t length, ArchiveCursor& cursor) override {
    return RestoreFile(m_userFolder, std::string(COMMON_FILE_NAMES[index]), length, nullptr,
                       cursor);
  }

  bool BeginCharacter(const CharacterRecordHead& head) override {
    m_folder.reset();
    const CharacterFolderEntry* local = nullptr;
    for (const CharacterFolderEntry& folder : m_local.folders) {
      if (ParseCharacterId(folder.name) == head.id) {
        local = &folder;
        break;
      }
    }
    // Of equal times the local data stays.
    if (!m_overwriteAll && local != nullptr && !(local->newestWrite < head.newestWrite))
      return false;
    // A local folder whose digits differ in case is the character's folder all the same.
    const std::string name = local != nullptr ? local->name : FormatCharacterFolderName(head.id);
    if (OpenCharacterFolder(name) != 0) {
      m_wroteLess = true;
      return false;
    }
    m_existingFiles.clear();
    std::vector<FolderEntry> entries;
    if (m_folder->List(entries) == 0) {
      for (const FolderEntry& entry : entries) {
        if (entry.type == EntryType::File)
          m_existingFiles.emplace(FoldedName(entry.name), entry.name);
      }
    }
    return true;
  }

  WalkStatus FileRecord(const CharacterRecordHead&, const FileRecordHead& file,
                        ArchiveCursor& cursor) override {
    // The file that the game would open under this name, whatever the case of its letters.
    const std::string folded = FoldedName(file.name);
    auto existing = m_existingFiles.find(folded);
    const std::string name = existing != m_existingFiles.end() ? existing->second : file.name;
    const WalkStatus status = RestoreFile(*m_folder, name, file.length, &file.times, cursor);
    m_existingFiles.emplace(folded, name);
    return status;
  }

 private:
  // The character's folder is held open while its files are restored: whatever takes its name
  // in the meantime, the files go into the folder that was opened.
  int OpenCharacterFolder(const std::string& name) {
    int error = m_userFolder.OpenFolder(name, m_folder);
    // What stands at the name without being a folder (a link, most often) is not the character's
    // folder to the backup, and nothing may be written through it: it goes, and a real folder
    // takes its place. What a link points to stays as it is.
    EntryType type = EntryType::Missing;
    if ((error == ELOOP || error == ENOTDIR) && m_userFolder.TypeOf(name, type) == 0 &&
        type == EntryType::Other && m_userFolder.RemoveFile(name) == 0) {
      error = m_userFolder.OpenFolder(name, m_folder);
    }
    return error;
  }

  // A length of 0 leaves the target as it is: the backup had no such file. A target that cannot
  // be written keeps its old file; the restore goes on with the others and reports it at the end.
  WalkStatus RestoreFile(BackupFolder& folder, const std::string& name, uint32_t length,
                         const FileTimes* times, ArchiveCursor& cursor) {
    if (length == 0)
      return WalkStatus::Ok;
    ReplacingFile file(folder);
    if (file.Create(name) != 0) {
      m_wroteLess = true;
      return WalkStatus::Ok;
    }
    const InflateStatus status = InflateRecord(
        cursor, length,
        [&file](const uint8_t* data, size_t size) { return file.File().Write(data, size); },
        MAX_INFLATED_FILE_SIZE);
    if (status == InflateStatus::SinkFailed ||
        (status == InflateStatus::Ok && file.Commit(times) != 0))
      m_wroteLess = true;
    return FromInflate(status);
  }

  BackupFolder& m_userFolder;
  const CharacterFolderList& m_local;
  const bool m_overwriteAll;
  std::unique_ptr<BackupFolder> m_folder;              // of the character being restored
  std::map<std::string, std::string> m_existingFiles;  // folded name -> name
  bool m_wroteLess = false;
};

int ResultOf(WalkStatus status) {
  switch (status) {
    case WalkStatus::Ok:
      return BACKUP_OK;
    case WalkStatus::Corrupt:
      return BACKUP_ERR_CORRUPT_ARCHIVE;
    case WalkStatus::ReadError:
      break;
  }
  return BACKUP_ERR_OPEN_ARCHIVE;
}

}  // namespace

int RestoreBackupArchive(const BackupPlace& place, const std::string& path, bool overwriteAll) {
  std::unique_ptr<BackupFile> archive;
  if (place.fs.Open(path, OpenMode::ReadExisting, archive) != 0)
    return BACKUP_ERR_OPEN_ARCHIVE;
  ArchiveHeader header;
  if (WalkStatus status = ReadArchiveHeader(*archive, header); status != WalkStatus::Ok)
    return ResultOf(status);
  ArchiveCheck check;
  if (WalkStatus status = WalkBackupArchive(*archive, header, check); status != WalkStatus::Ok)
    return ResultOf(status);

  std::unique_ptr<BackupFolder> userFolder;
  if (!place.userFolder || place.fs.MakeFolders(*place.userFolder) != 0 ||
      place.fs.OpenFolder(*place.userFolder, userFolder) != 0) {
    return BACKUP_ERR_NO_USER_FOLDER;
  }
  CharacterFolderList local;
  ScanCharacterFolders(place.fs, place.userFolder, local);
  ArchiveRestore restore(*userFolder, local, overwriteAll);
  const WalkStatus status = WalkBackupArchive(*archive, header, restore);
  // In the folder the files went into, wherever it is now: the restored settings are the ones the
  // game reads with it.
  const bool adjusted = AdjustGameConfig(*userFolder) != GameConfigAdjustment::Failed;
  if (status == WalkStatus::Ok && (restore.WroteLess() || !adjusted))
    return BACKUP_ERR_WRITE_SETTINGS;
  return ResultOf(status);
}

}  // namespace orvyn::configbackup
