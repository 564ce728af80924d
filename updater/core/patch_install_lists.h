#pragma once
// The two patch lists the updater installs from, both in the updater's own folder:
// LauncherPatchInstall.list (written by the boot program: one patch path a line) and
// GamePatchInstall.list (written by the launcher: a version line, then one line a patch with its
// version file and version text). The user can write both files, so every path in them must lie
// in the folder it belongs to before the updater reads, writes or deletes anything by it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::updater {

using foundation::Utf8String;

inline constexpr const char* BOOT_PATCH_LIST_NAME = "LauncherPatchInstall.list";
inline constexpr const char* GAME_PATCH_LIST_NAME = "GamePatchInstall.list";
inline constexpr const char* PATCH_LIST_VERSION_KEY = "patch_list_version=";
// Lines of the boot list are read with a buffer of this many bytes (terminator included), so a
// longer line becomes several entries.
inline constexpr size_t BOOT_LIST_LINE_BUFFER = 1024;

struct PatchInstallListEntry {
  Utf8String patch_file;
  Utf8String ver_file;  // empty: the game's own version files
  Utf8String ver_name;  // empty: the game version the caller gave
};

// A bounded cursor over the bytes of a list file.
class ListByteCursor {
 public:
  explicit ListByteCursor(std::string_view bytes) : m_bytes(bytes) {}
  bool AtEnd() const { return m_position >= m_bytes.size(); }
  char Next() { return m_bytes[m_position++]; }

 private:
  std::string_view m_bytes;
  size_t m_position = 0;
};

// One line: LF ends it (a CR before it is dropped), NUL bytes are skipped. True for every line
// ended by LF, also an empty one; at the end of the bytes, true only when something was read.
bool ReadListLine(ListByteCursor& file, std::string& line);

// The value of "\"key=value\"" in the line; false unless the list version is 2 and both the
// opening and the closing quote are there.
bool ParseQuotedListField(const std::string& line, const char* key, int32_t listVersion,
                          std::string& out);

// Every line of the boot list is an entry, an empty one too. CR LF reads as LF.
std::vector<PatchInstallListEntry> ReadBootPatchList(std::string_view bytes);

struct GameListResult {
  int errorCode = 0;   // 0, ERR_UPDATER_LIST_FIELD or ERR_UPDATER_LIST_VERSION
  std::string detail;  // the refused line for ERR_UPDATER_LIST_FIELD
  std::vector<PatchInstallListEntry> entries;
};

// Where the paths of a game list must lie. Each accepted path comes back joined onto its folder,
// however the launcher spelled that folder (foundation::PlaceInsideFolder).
struct ListPathRules {
  Utf8String targetFolder;     // every ver_file
  Utf8String downloadsFolder;  // every patch_file
};

// Lists of version 1 (no version line, or "patch_list_version=1") name a patch a line; version 2
// lines hold the three quoted fields in any order. A line with a missing field or a path outside
// its folder refuses the list with ERR_UPDATER_LIST_FIELD; an entry line under any other version
// with ERR_UPDATER_LIST_VERSION.
GameListResult ReadGamePatchList(std::string_view bytes, const ListPathRules& rules);

// The version a boot patch installs: the 20 characters in front of the first ".patch" of its file
// name (D2019.03.12.0000.0001.patch gives 2019.03.12.0000.0001); a shorter name, or one without
// ".patch", gives the whole file name without its extension.
Utf8String BootPatchVersionName(const Utf8String& path);

}  // namespace orvyn::updater
