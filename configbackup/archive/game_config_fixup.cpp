#include "configbackup/archive/game_config_fixup.h"

#include <cerrno>
#include <memory>

#include "configbackup/archive/archive_format.h"
#include "configbackup/archive/replacing_file.h"

namespace orvyn::configbackup {
namespace {

constexpr std::string_view kCutsceneKey = "CutsceneMovieOpening";

bool ReplaceWith(BackupFolder& userFolder, std::string_view contents) {
  ReplacingFile file(userFolder);
  return file.Create(std::string(GAME_CONFIG_FILE_NAME)) == 0 &&
         file.File().Write(contents.data(), contents.size()) == 0 && file.Commit() == 0;
}

bool ReadWhole(BackupFolder& userFolder, std::string& out) {
  std::unique_ptr<BackupFile> file;
  uint64_t size = 0;
  if (userFolder.Open(std::string(GAME_CONFIG_FILE_NAME), OpenMode::ReadExisting, file) != 0 ||
      file->GetSize(size) != 0 || size > MAX_INFLATED_FILE_SIZE)
    return false;
  out.resize(size);
  size_t got = 0;
  if (file->Read(out.data(), out.size(), got) != 0)
    return false;
  out.resize(got);
  return true;
}

// The position of the digit to set, or npos. The file is taken as 8-bit text that ends at its
// first zero byte; the digit must follow the key on the same line.
size_t FindCutsceneDigit(const std::string& text) {
  const std::string_view visible(
      text.data(), text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  const size_t key = visible.find(kCutsceneKey);
  if (key == std::string_view::npos)
    return std::string::npos;
  for (size_t at = key + kCutsceneKey.size(); at < visible.size(); ++at) {
    const char c = visible[at];
    if (c == '0' || c == '1')
      return at;
    if (c == '\n' || c == '\r')
      break;
  }
  return std::string::npos;
}

}  // namespace

GameConfigAdjustment AdjustGameConfig(BackupFolder& userFolder) {
  EntryType type = EntryType::Missing;
  const int error = userFolder.TypeOf(std::string(GAME_CONFIG_FILE_NAME), type);
  // Created only when it is really absent; a file that cannot be looked at is the player's own,
  // and so is a link, which is never followed.
  if (error == ENOENT) {
    return ReplaceWith(userFolder, DEFAULT_GAME_CONFIG_TEXT) ? GameConfigAdjustment::Created
                                                             : GameConfigAdjustment::Failed;
  }
  std::string text;
  if (error != 0 || type != EntryType::File || !ReadWhole(userFolder, text))
    return GameConfigAdjustment::Failed;
  const size_t digit = FindCutsceneDigit(text);
  if (digit == std::string::npos || text[digit] == '1')
    return GameConfigAdjustment::Unchanged;
  text[digit] = '1';
  return ReplaceWith(userFolder, text) ? GameConfigAdjustment::Changed
                                       : GameConfigAdjustment::Failed;
}

}  // namespace orvyn::configbackup
