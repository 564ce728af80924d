#pragma once
// The player's character folders ("ORVYN_CHR" and 16 hexadecimal digits) in the game user folder
// and their settings files ("*.DAT"), matched without regard to case as the game's own system
// does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

inline constexpr std::string_view CHARACTER_FOLDER_PREFIX = "ORVYN_CHR";
inline constexpr size_t CHARACTER_ID_DIGITS = 16;

struct CharacterFileEntry {
  std::string name;  // without path
  FileTimes times;
  uint64_t size = 0;
};

struct CharacterFolderEntry {
  std::string name;          // without path
  FileTime newestWrite = 0;  // of its files; 0 when it has none
  std::vector<CharacterFileEntry> files;
};

struct CharacterFolderList {
  std::vector<CharacterFolderEntry> folders;
};

inline constexpr int SCAN_OK = 0;
inline constexpr int SCAN_NO_USER_FOLDER = 1;
inline constexpr int SCAN_NO_CHARACTER_FOLDER = 2;
inline constexpr int SCAN_OUT_OF_MEMORY = 3;

// Fills the list in the order the file system lists the folders; a failed scan leaves it empty.
int ScanCharacterFolders(BackupFileSystem& fs, const std::optional<std::string>& userFolder,
                         CharacterFolderList& list);

// A folder (never a link) named with the prefix and 16 hexadecimal digits.
bool IsCharacterFolder(const FolderEntry& entry);
// A plain file (never a link) whose name ends in ".DAT" and can be stored in an archive.
bool IsCharacterFile(const FolderEntry& entry);

// The 16 characters after the prefix as a hexadecimal number; any other character counts 0.
uint64_t ParseCharacterId(std::string_view folderName);
// "ORVYN_CHR" and the id in 16 upper-case digits.
std::string FormatCharacterFolderName(uint64_t id);

// The first part, a '/' unless it already ends in one, then the second part.
std::string JoinPath(std::string_view first, std::string_view second);
// The folder that holds the path and the path's last name: "." for a bare name, the root ("/",
// "C:/") kept whole. The name is empty when the path ends in '/'.
void SplitLastName(std::string_view path, std::string& folder, std::string& name);

}  // namespace orvyn::configbackup
