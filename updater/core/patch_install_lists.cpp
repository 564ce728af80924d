/*
 * Parses the bytes of the boot and game patch lists into entries, and derives a version name from
 * a boot patch's path. The boot list is cut into patch paths with no further checks here. The game
 * list goes line by line through ReadListLine, then the field parser, then the step that joins
 * paths onto their folders. A refused game list returns with its entries cleared, so a caller
 * never gets part of one.
 */
#include "updater/core/patch_install_lists.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/files/contained_path.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

// The length of a version text such as 2019.03.12.0000.0001, dots included.
constexpr size_t VERSION_NAME_LENGTH = 20;

std::string Slashed(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// atoi without its undefined overflow: the decimal number after optional blanks and a sign,
// held to the range of int.
int32_t ReadListVersion(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  // Where long has 64 bits, 3000000000 comes through strtol whole and becomes 2147483647 here; a
  // 32-bit long is already held there by strtol.
  return static_cast<int32_t>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The fields are gathered in locals first, so a line that lacks one leaves the entry untouched.
bool FieldsOfLine(const std::string& line, PatchInstallListEntry& entry) {
  std::string name, file, patch;
  if (!ParseQuotedListField(line, "ver_name", 2, name) ||
      !ParseQuotedListField(line, "ver_file", 2, file) ||
      !ParseQuotedListField(line, "patch_file", 2, patch))
    return false;
  entry.ver_name = Utf8String(name.c_str());
  entry.ver_file = Utf8String(file.c_str());
  entry.patch_file = Utf8String(patch.c_str());
  return true;
}

// The entry's paths, each joined onto the folder it must lie in; an empty ver_file stands for the
// game's own version files and stays empty.
bool PlaceEntry(PatchInstallListEntry& entry, const ListPathRules& rules) {
  // When ver_file is refused, patch_file has already been replaced, so the entry must be dropped
  // after a false.
  Utf8String patch;
  if (!foundation::PlaceInsideFolder(rules.downloadsFolder, entry.patch_file, patch))
    return false;
  entry.patch_file = patch;
  if (!entry.ver_file.IsEmpty()) {
    Utf8String version;
    if (!foundation::PlaceInsideFolder(rules.targetFolder, entry.ver_file, version))
      return false;
    entry.ver_file = version;
  }
  return true;
}

}  // namespace

bool ReadListLine(ListByteCursor& file, std::string& line) {
  line.clear();
  while (!file.AtEnd()) {
    const char byte = file.Next();
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      return true;
    }
    if (byte != '\0')
      line.push_back(byte);
  }
  return !line.empty();
}

bool ParseQuotedListField(const std::string& line, const char* key, int32_t listVersion,
                          std::string& out) {
  if (listVersion != 2)
    return false;
  // The opening quote is part of the search, so a key without a quote right before it does not
  // match. The value runs to the next quote and cannot hold one itself; "ver_name=" directly
  // followed by its closing quote succeeds with an empty value.
  const std::string opening = std::string("\"") + key + "=";
  const size_t start = line.find(opening);
  if (start == std::string::npos)
    return false;
  const size_t valueStart = start + opening.size();
  const size_t closing = line.find('"', valueStart);
  if (closing == std::string::npos)
    return false;
  out = line.substr(valueStart, closing - valueStart);
  return true;
}

std::vector<PatchInstallListEntry> ReadBootPatchList(std::string_view bytes) {
  // Text mode: CR LF reads as LF.
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only the CR of a CR LF pair is dropped; a lone CR stays in the text.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;
    text.push_back(bytes[i]);
  }
  std::vector<PatchInstallListEntry> entries;
  size_t position = 0;
  while (position < text.size()) {
    // One read of a line buffer: up to its size less the terminator, or through the LF.
    size_t end = position;
    // A read takes at most 1023 bytes: a line of 1500 characters gives one entry of 1023 and one
    // of 477.
    while (end < text.size() && end - position < BOOT_LIST_LINE_BUFFER - 1) {
      if (text[end++] == '\n')
        break;
    }
    std::string_view read(text.data() + position, end - position);
    position = end;
    // The entry is the text up to the LF, as a zero-terminated text: up to a NUL byte.
    read = read.substr(0, std::min(read.find('\n'), read.find('\0')));
    PatchInstallListEntry entry;
    entry.patch_file = Utf8String(read.data(), read.size());
    entries.push_back(std::move(entry));
  }
  return entries;
}

GameListResult ReadGamePatchList(std::string_view bytes, const ListPathRules& rules) {
  GameListResult result;
  ListByteCursor cursor(bytes);
  int32_t version = 1;
  std::string line;
  while (ReadListLine(cursor, line)) {
    // The key is found anywhere in a line, and such a line is never an entry. Its version holds
    // for the lines after it until another version line comes.
    const size_t versionKey = line.find(PATCH_LIST_VERSION_KEY);
    if (versionKey != std::string::npos) {
      version = ReadListVersion(line.c_str() + versionKey + std::strlen(PATCH_LIST_VERSION_KEY));
      continue;
    }
    PatchInstallListEntry entry;
    if (version == 1) {
      entry.patch_file = Utf8String(line.c_str());
    } else if (version == 2) {
      // A blank line is an entry line too: under version 2 it lacks the fields and refuses the
      // whole list.
      if (!FieldsOfLine(line, entry)) {
        result.errorCode = ERR_UPDATER_LIST_FIELD;
        result.detail = line;
        result.entries.clear();
        return result;
      }
    } else {
      result.errorCode = ERR_UPDATER_LIST_VERSION;
      result.entries.clear();
      return result;
    }
    if (!PlaceEntry(entry, rules)) {
      result.errorCode = ERR_UPDATER_LIST_FIELD;
      result.detail = line;
      result.entries.clear();
      return result;
    }
    result.entries.push_back(std::move(entry));
  }
  return result;
}

Utf8String BootPatchVersionName(const Utf8String& path) {
  const std::string text = Slashed(path.CStr());
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  const size_t patch = name.find(".patch");
  // In D2019.03.12.0000.0001.patch the extension starts at index 21, so the version is the 20
  // characters from index 1. With fewer than 20 in front, the subtraction below would wrap around.
  if (patch != std::string::npos && patch >= VERSION_NAME_LENGTH) {
    const std::string version = name.substr(patch - VERSION_NAME_LENGTH, VERSION_NAME_LENGTH);
    return Utf8String(version.c_str());
  }
  // Only the last extension is cut: game.v2.patch gives game.v2.
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  return Utf8String(stem.c_str());
}

}  // namespace orvyn::updater
