/*
 * Holds the boot, game and expansion versions with their file paths in fixed character fields and
 * moves them between memory and disk. Expansion paths are derived from the game version path, so
 * that one must be set first. A write goes to the backup, is read back from there and then
 * replaces the version file. Mind the results: setters, reads and writes return true on failure,
 * while CopyText, ExpansionPath, WriteWholeTextFile and the existence test return true on success.
 */
#include "patch/client/version_files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/files/path_util.h"
#include "foundation/files/safe_file_write.h"
#include "foundation/files/win32_file.h"

namespace orvyn::patch {

using foundation::FileUtil;
using foundation::PathUtil;
using foundation::Win32File;
using foundation::ErrorCodeStack::SetMessage;

namespace {

// Instance and Destroy share this one pointer; as a local static it is made at the first call, not
// in an unknown order at program start.
std::unique_ptr<VersionFiles>& Holder() {
  static std::unique_ptr<VersionFiles> instance;
  return instance;
}

// The length of "orvyngame.ver", 9 characters and 4 for the extension. ExpansionPath cuts this
// many, so it must change together with the game file's name.
constexpr std::size_t kGameFileNameLength = 13;

// Reads a whole file into memory; false when it cannot be read completely or exceeds the limit.
bool ReadWholeFile(const Utf8String& path, std::string& out, std::uint64_t limit) {
  Win32File file;
  std::uint64_t size = 0;
  // The size is checked against the limit before memory is taken for it and before it is narrowed
  // to 32 bits for the read.
  if (!file.Open(path, "rb", 0) || !file.GetSize(&size) || size > limit)
    return false;
  out.assign(static_cast<std::size_t>(size), '\0');
  std::uint64_t done = 0;
  // An empty file skips the read and succeeds with an empty text.
  if (size > 0 && !file.Read(out.data(), static_cast<std::uint32_t>(size), &done))
    return false;
  // Fewer bytes than the size announced count as a failure, so a partly read version is never
  // used.
  return done == size;
}

}  // namespace

VersionFiles& VersionFiles::Instance() {
  auto& holder = Holder();
  if (!holder)
    holder = std::make_unique<VersionFiles>();
  return *holder;
}

// References from Instance are invalid after this; the next call to Instance makes a new object
// with empty state.
void VersionFiles::Destroy() {
  Holder().reset();
}

bool VersionFiles::CopyText(char* destination, std::size_t destinationSize, const char* text) {
  if (destination == nullptr || destinationSize == 0 || text == nullptr)
    return false;
  const std::size_t length = std::strlen(text);
  // The terminator needs a byte too: in a field of 32, a text of 31 fits and one of 32 does not.
  // Nothing has been copied yet, so a refused text leaves the old one in place.
  if (length + 1 > destinationSize)
    return false;
  std::memcpy(destination, text, length + 1);
  return true;
}

// CopyText tells success, the setters tell failure, hence the negation in each of them.
bool VersionFiles::SetBootVersionPath(const char* path) {
  return !CopyText(m_bootVersionPath.data(), m_bootVersionPath.size(), path);
}
bool VersionFiles::SetBootBackupPath(const char* path) {
  return !CopyText(m_bootBackupPath.data(), m_bootBackupPath.size(), path);
}
bool VersionFiles::SetGameVersionPath(const char* path) {
  return !CopyText(m_gameVersionPath.data(), m_gameVersionPath.size(), path);
}
bool VersionFiles::SetGameBackupPath(const char* path) {
  return !CopyText(m_gameBackupPath.data(), m_gameBackupPath.size(), path);
}
bool VersionFiles::SetBootVersion(const char* version) {
  return !CopyText(m_bootVersion.data(), m_bootVersion.size(), version);
}
bool VersionFiles::SetGameVersion(const char* version) {
  return !CopyText(m_gameVersion.data(), m_gameVersion.size(), version);
}

// The boot version is not touched.
void VersionFiles::ClearVersions() {
  m_gameVersion.fill('\0');
  for (auto& slot : m_expansionVersions)
    slot.fill('\0');
}

// Out of range gives an empty text, never null. Otherwise the pointer leads into the slot itself,
// so a later read or clear changes what it shows.
const char* VersionFiles::GetExpansionVersion(int expansion) const {
  if (expansion < 0 || expansion >= EXPANSION_SLOTS)
    return "";
  return m_expansionVersions[static_cast<std::size_t>(expansion)].data();
}

int VersionFiles::ReadSmallFile(const char* path, char* destination, std::size_t destinationSize) {
  if (path == nullptr || destination == nullptr || destinationSize == 0)
    return 1;
  std::string bytes;
  // One byte is kept back for the terminator. The bytes go through a string first, so a failed
  // read leaves the destination as it was.
  if (!ReadWholeFile(Utf8String(path), bytes, destinationSize - 1))
    return 1;
  std::memcpy(destination, bytes.data(), bytes.size());
  destination[bytes.size()] = '\0';
  return 0;
}

bool VersionFiles::ReadBootVersion() {
  return ReadSmallFile(m_bootVersionPath.data(), m_bootVersion.data(), m_bootVersion.size()) != 0;
}

bool VersionFiles::ReadGameVersion() {
  return ReadSmallFile(m_gameVersionPath.data(), m_gameVersion.data(), m_gameVersion.size()) != 0;
}

bool VersionFiles::ExpansionPath(int expansion, Utf8String& out) const {
  const std::size_t length = std::strlen(m_gameVersionPath.data());
  if (expansion < 0 || expansion >= EXPANSION_SLOTS || length < kGameFileNameLength)
    return false;
  // The cut keeps the slash: "/a/game/orvyngame.ver" gives "/a/game/", and expansion 3 then adds
  // "arcpack/ex3/ex3.ver". Only the length is tested, so the path set must end in a name of
  // exactly 13 characters.
  out = Utf8String(m_gameVersionPath.data(), length - kGameFileNameLength);
  if (expansion == 0) {
    out += GAME_VERSION_FILE_NAME;
  } else {
    char tail[64];
    std::snprintf(tail, sizeof(tail), "arcpack/ex%d/ex%d.ver", expansion, expansion);
    out += tail;
  }
  return true;
}

bool VersionFiles::ReadExpansionVersion(int expansion) {
  Utf8String path;
  if (!ExpansionPath(expansion, path))
    return true;
  // ExpansionPath has already refused an index outside the slots, so this access needs no test of
  // its own.
  auto& slot = m_expansionVersions[static_cast<std::size_t>(expansion)];
  return ReadSmallFile(path.CStr(), slot.data(), slot.size()) != 0;
}

bool VersionFiles::ExpansionVersionFileExists(int expansion) const {
  Utf8String path;
  return ExpansionPath(expansion, path) && FileUtil::IsFile(path);
}

bool VersionFiles::GetVersionFilePath(int expansion, char* buffer, std::size_t bufferSize) const {
  Utf8String path;
  if (buffer != nullptr && bufferSize > 0) {
    // The result is true in every case; an empty buffer is the only sign that no path could be
    // made or that it did not fit.
    buffer[0] = '\0';
    if (ExpansionPath(expansion, path))
      CopyText(buffer, bufferSize, path.CStr());
  }
  return true;
}

bool VersionFiles::WriteVersion(const char* version, const char* backupPath,
                                const char* versionPath) {
  // The folder first: the backup lies beside the version file.
  Utf8String folder = PathUtil::GetDirectory(Utf8String(versionPath));
  // A failure to make the folder is not tested here; it shows when the backup cannot be written.
  if (!folder.IsEmpty() && !FileUtil::IsDirectory(folder))
    FileUtil::CreateDirectoryTree(folder);
  // An empty version or path is refused here as well, before either file is changed.
  if (!WriteWholeTextFile(version, backupPath)) {
    // The box of the failure names the file that could not be written (a full disk, say).
    SetMessage(backupPath);
    return true;
  }
  std::string bytes;
  // The version file receives the bytes read back from the backup. If that reading fails, the old
  // version file has not been touched yet; the message names both files because either step may
  // have failed.
  if (!ReadWholeFile(Utf8String(backupPath), bytes, VERSION_FIELD_SIZE) ||
      !foundation::WriteFileReplacing(Utf8String(versionPath), bytes.data(), bytes.size())) {
    SetMessage((std::string(backupPath) + "," + versionPath).c_str());
    return true;
  }
  return false;
}

bool VersionFiles::WriteBootVersion() {
  return WriteVersion(m_bootVersion.data(), m_bootBackupPath.data(), m_bootVersionPath.data());
}

bool VersionFiles::WriteGameVersion() {
  return WriteVersion(m_gameVersion.data(), m_gameBackupPath.data(), m_gameVersionPath.data());
}

bool VersionFiles::WriteVersionFile(const char* version, const char* versionFilePath) {
  // Either argument missing or empty is enough to write the stored game version to the stored game
  // paths instead.
  if (version == nullptr || versionFilePath == nullptr || *version == '\0' ||
      *versionFilePath == '\0') {
    return WriteGameVersion();
  }
  std::string backup = versionFilePath;
  // The text from the last dot on is replaced: "ex1/ex1.ver" gives "ex1/ex1.bck". Without a dot,
  // .bck is simply added.
  const std::size_t dot = backup.rfind('.');
  if (dot != std::string::npos)
    backup.resize(dot);
  backup += ".bck";
  return WriteVersion(version, backup.c_str(), versionFilePath);
}

bool WriteWholeTextFile(const char* text, const char* path) {
  if (text == nullptr || path == nullptr || *text == '\0' || *path == '\0')
    return false;
  // The length leaves out the terminator, so the file holds the text alone, without a line end.
  return foundation::WriteFileReplacing(Utf8String(path), text, std::strlen(text));
}

}  // namespace orvyn::patch
