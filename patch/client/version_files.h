#pragma once
// The installed version texts of the boot programs, the game and its expansions, and the small
// files that hold them. Like the rest of the suite's version-file callers expect, the setters,
// readers and writers return true on failure.

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

inline constexpr const char* BASE_VERSION_TEXT = "2012.01.01.0000.0000";

class VersionFiles {
 public:
  static constexpr std::size_t PATH_FIELD_SIZE = 1040;
  static constexpr std::size_t VERSION_FIELD_SIZE = 32;
  static constexpr int EXPANSION_SLOTS = 256;
  static constexpr const char* GAME_VERSION_FILE_NAME = "orvyngame.ver";  // 13 characters

  // The process's store, created on first use with every text empty.
  static VersionFiles& Instance();
  static void Destroy();

  VersionFiles() = default;
  virtual ~VersionFiles() = default;

  bool SetBootVersionPath(const char* path);
  bool SetBootBackupPath(const char* path);
  bool SetGameVersionPath(const char* path);
  bool SetGameBackupPath(const char* path);
  bool SetBootVersion(const char* version);
  bool SetGameVersion(const char* version);
  // Empties the game text and every expansion slot; the boot text stays.
  void ClearVersions();

  bool ReadBootVersion();
  bool ReadGameVersion();
  bool ReadExpansionVersion(int expansion);
  // True when the expansion's version file exists as a file.
  bool ExpansionVersionFileExists(int expansion) const;
  // The expansion's version file path (0: the game's own) into the buffer; always true. Empty when
  // the game version path is too short to hold a folder, or the buffer too small.
  bool GetVersionFilePath(int expansion, char* buffer, std::size_t bufferSize) const;

  bool WriteBootVersion();
  bool WriteGameVersion();
  bool WriteVersionFile(const char* version, const char* versionFilePath);

  // 0 and the whole file, terminated, in the destination; 1 when it cannot be read or does not
  // fit (a version file longer than its field is refused, never cut).
  static int ReadSmallFile(const char* path, char* destination, std::size_t destinationSize);
  // False when the text does not fit with its terminator.
  static bool CopyText(char* destination, std::size_t destinationSize, const char* text);

  const char* GetBootVersion() const { return m_bootVersion.data(); }
  const char* GetGameVersion() const { return m_gameVersion.data(); }
  const char* GetExpansionVersion(int expansion) const;
  const char* GetBootVersionPath() const { return m_bootVersionPath.data(); }
  const char* GetGameVersionPath() const { return m_gameVersionPath.data(); }

 private:
  bool ExpansionPath(int expansion, Utf8String& out) const;
  bool WriteVersion(const char* version, const char* backupPath, const char* versionPath);

  std::array<char, PATH_FIELD_SIZE> m_bootVersionPath{};
  std::array<char, PATH_FIELD_SIZE> m_bootBackupPath{};
  std::array<char, PATH_FIELD_SIZE> m_gameVersionPath{};
  std::array<char, PATH_FIELD_SIZE> m_gameBackupPath{};
  std::array<char, VERSION_FIELD_SIZE> m_bootVersion{};
  std::array<char, VERSION_FIELD_SIZE> m_gameVersion{};
  std::array<std::array<char, VERSION_FIELD_SIZE>, EXPANSION_SLOTS> m_expansionVersions{};
};

// Creates or replaces the file with the text's bytes (through a temporary file and a rename);
// false when it cannot be written or the text is empty.
bool WriteWholeTextFile(const char* text, const char* path);

}  // namespace orvyn::patch
