/*
 * Finds the character folders in the user folder and gathers the names, times and sizes of their
 * settings files. ScanCharacterFolders lists the user folder, keeps the entries that
 * IsCharacterFolder accepts and has ScanCharacterFiles fill in one entry for each. The same naming
 * rule works in both directions, from folder name to id and from id to folder name, which lets a
 * restore match archived characters with local folders. The path helpers work on text alone and do
 * not touch the file system.
 */
#include "configbackup/archive/character_folders.h"

#include <cstdio>
#include <new>

#include "configbackup/archive/archive_name.h"

namespace orvyn::configbackup {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A folder that cannot be listed still yields an entry, with its name, no files and a newest write
// of 0.
CharacterFolderEntry ScanCharacterFiles(BackupFileSystem& fs, const std::string& userFolder,
                                        const std::string& folderName) {
  CharacterFolderEntry folder;
  folder.name = folderName;
  const std::string folderPath = JoinPath(userFolder, folderName);
  std::vector<FolderEntry> entries;
  if (fs.ListFolder(folderPath, entries) != 0)
    return folder;
  for (const FolderEntry& entry : entries) {
    if (!IsCharacterFile(entry))
      continue;
    EntryInfo info;
    // Gone, or replaced by something else, since the listing.
    if (fs.GetInfo(JoinPath(folderPath, entry.name), info) != 0 || info.type != EntryType::File)
      continue;
    // Of equal times the first stays the newest.
    if (folder.newestWrite < info.times.lastWrite)
      folder.newestWrite = info.times.lastWrite;
    folder.files.push_back(CharacterFileEntry{entry.name, info.times, info.size});
  }
  return folder;
}

}  // namespace

bool IsCharacterFolder(const FolderEntry& entry) {
  const std::string_view name = entry.name;
  if (entry.type != EntryType::Folder ||
      name.size() != CHARACTER_FOLDER_PREFIX.size() + CHARACTER_ID_DIGITS) {
    return false;
  }
  // Only the entry's name is folded, since the prefix constant is already in upper case.
  for (size_t i = 0; i < CHARACTER_FOLDER_PREFIX.size(); ++i) {
    if (UpperAscii(name[i]) != CHARACTER_FOLDER_PREFIX[i])
      return false;
  }
  for (size_t i = CHARACTER_FOLDER_PREFIX.size(); i < name.size(); ++i) {
    if (HexValue(name[i]) < 0)
      return false;
  }
  return true;
}

bool IsCharacterFile(const FolderEntry& entry) {
  return entry.type == EntryType::File && EncodeArchiveName(entry.name).has_value();
}

// Each digit shifts the id by four bits, so a name ending in 1F after zeros gives 1 * 16 + 15 =
// 31. A name that is too short reads as if filled with zeros at the end.
uint64_t ParseCharacterId(std::string_view folderName) {
  uint64_t id = 0;
  for (size_t i = 0; i < CHARACTER_ID_DIGITS; ++i) {
    const size_t at = CHARACTER_FOLDER_PREFIX.size() + i;
    const int digit = at < folderName.size() ? HexValue(folderName[at]) : -1;
    id = (id << 4) | static_cast<uint64_t>(digit < 0 ? 0 : digit);
  }
  return id;
}

std::string FormatCharacterFolderName(uint64_t id) {
  char digits[CHARACTER_ID_DIGITS + 1];
  // Pads with zeros to the full width, so id 31 ends in 1F after fourteen zeros. The buffer has
  // one more place for the terminator.
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(id));
  return std::string(CHARACTER_FOLDER_PREFIX) + digits;
}

// An empty first part still gets the slash, so joining "" and "a" gives "/a".
std::string JoinPath(std::string_view first, std::string_view second) {
  std::string joined(first);
  if (joined.empty() || joined.back() != '/')
    joined.push_back('/');
  joined.append(second);
  return joined;
}

// "a/b.bin" splits into "a" and "b.bin", "/x" into "/" and "x", and "C:/x" into "C:/" and "x".
void SplitLastName(std::string_view path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) {
    folder.assign(".");
    name.assign(path.data(), path.size());
    return;
  }
  // The root keeps its '/': "C:" alone would be the drive's working folder.
  const bool root = slash == 0 || path[slash - 1] == ':';
  folder.assign(path.data(), root ? slash + 1 : slash);
  name.assign(path.data() + slash + 1, path.size() - slash - 1);
}

int ScanCharacterFolders(BackupFileSystem& fs, const std::optional<std::string>& userFolder,
                         CharacterFolderList& list) {
  list.folders.clear();
  EntryInfo info;
  if (!userFolder || fs.GetInfo(*userFolder, info) != 0 || info.type != EntryType::Folder)
    return SCAN_NO_USER_FOLDER;
  std::vector<FolderEntry> entries;
  if (fs.ListFolder(*userFolder, entries) != 0)
    return SCAN_NO_CHARACTER_FOLDER;
  try {
    for (const FolderEntry& entry : entries) {
      if (IsCharacterFolder(entry))
        list.folders.push_back(ScanCharacterFiles(fs, *userFolder, entry.name));
    }
  } catch (const std::bad_alloc&) {
    // Drops the folders gathered so far, so that a caller does not take a partial list for the
    // whole.
    list.folders.clear();
    return SCAN_OUT_OF_MEMORY;
  }
  return list.folders.empty() ? SCAN_NO_CHARACTER_FOLDER : SCAN_OK;
}

}  // namespace orvyn::configbackup
