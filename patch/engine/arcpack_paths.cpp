/*
 * Turns category, sub id and file number into ArcPack file names below a game folder, and probes
 * the disk to find which naming variant is installed. FindDataFile stops at the first suffix whose
 * data file 0 exists; the index and database lookups reuse that hit through InstalledSetBase and
 * swap the ending. ParseFileName and PlatformOfName go the other way, from a name back to numbers.
 * The functions at the end print the local clock as digits and read those back as integers.
 * Nothing is cached, so a repeated lookup probes again.
 */
#include "patch/engine/arcpack_paths.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/files/file_util.h"
#include "foundation/files/path_util.h"
#include "platform/core/local_time.h"

namespace orvyn::patch {
namespace {

using foundation::FileUtil;
using foundation::PathUtil;

Utf8String WithoutTrailingSeparator(const Utf8String& folder) {
  Utf8String out(folder);
  PathUtil::RemoveTrailingSeparator(out);
  return out;
}

bool EndsWith(const Utf8String& text, const char* ending) {
  size_t n = std::char_traits<char>::length(ending);
  return text.ByteLength() >= n &&
         std::char_traits<char>::compare(text.CStr() + text.ByteLength() - n, ending, n) == 0;
}

// Hands back a text without the ending unchanged, empty text included, so calls can be nested for
// endings that may be absent.
Utf8String CutEnding(const Utf8String& text, const char* ending) {
  if (!EndsWith(text, ending))
    return text;
  return text.SubstrBytes(0, text.ByteLength() - std::char_traits<char>::length(ending));
}

// The 18 suffixes in the order they are tried, each with its platform word.
struct SuffixCandidate {
  Utf8String suffix;
  const char* platform;
};

// Six suffixes per platform: .win32, .win32.d, .chs.win32, .chs.win32.d, .ko.win32, .ko.win32.d,
// then the same for ps3 and ps4. The order is the priority when several sets are installed.
std::vector<SuffixCandidate> SuffixCandidates() {
  std::vector<SuffixCandidate> out;
  for (const char* p : PLATFORM_WORDS) {
    out.push_back({Utf8String::ConstructFormatted(".%s", p), p});
    out.push_back({Utf8String::ConstructFormatted(".%s.d", p), p});
    for (const char* q : LANGUAGE_WORDS) {
      out.push_back({Utf8String::ConstructFormatted(".%s.%s", q, p), p});
      out.push_back({Utf8String::ConstructFormatted(".%s.%s.d", q, p), p});
    }
  }
  return out;
}

}  // namespace

namespace ArcPackPaths {

Utf8String FolderWord(uint16_t subId) {
  if (subId == 0)
    return Utf8String("orvyn");
  // The high byte prints in decimal: 0x0100 gives ex1, 0x0a00 gives ex10.
  return Utf8String::ConstructFormatted("ex%d", subId >> 8);
}

Utf8String MakeDataFilePath(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId,
                            uint32_t fileNumber, const char* platformWord, int dataFileOption) {
  // Only option 1 adds the ".d" part: category 0x0a, sub id 0x0100, win32 and file 2 then give
  // arcpack/ex1/0a0100.win32.d.dat2.
  Utf8String platform = dataFileOption == 1 ? Utf8String::ConstructFormatted("%s.d", platformWord)
                                            : Utf8String(platformWord);
  return Utf8String::ConstructFormatted(
      "%s/arcpack/%s/%02x%04x.%s.dat%u", WithoutTrailingSeparator(gameFolder).CStr(),
      FolderWord(subId).CStr(), categoryId, subId, platform.CStr(), fileNumber);
}

Utf8String BelowGameFolder(const Utf8String& gameFolder, const Utf8String& path) {
  // The slash is part of the prefix so that /game does not match /game2/arcpack. The comparison is
  // byte for byte, so different letter case or backslashes count as outside the folder.
  Utf8String prefix = WithoutTrailingSeparator(gameFolder) + "/";
  if (path.ByteLength() <= prefix.ByteLength() ||
      path.SubstrBytes(0, prefix.ByteLength()) != prefix) {
    return Utf8String();
  }
  return path.SubstrBytes(prefix.ByteLength());
}

Utf8String FindDataFile(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId,
                        uint32_t fileNumber, Utf8String* platformWord, bool secondExtension) {
  Utf8String base = WithoutTrailingSeparator(gameFolder);
  Utf8String folder = Utf8String("/") + FolderWord(subId);
  for (const SuffixCandidate& candidate : SuffixCandidates()) {
    const char* format =
        secondExtension ? "%s/arcpack%s/%02x%04x%s.dat%u.sdat" : "%s/arcpack%s/%02x%04x%s.dat%u";
    // Data file 0 stands for the whole set; the requested number takes no part in the probe.
    Utf8String probe = Utf8String::ConstructFormatted(
        format, base.CStr(), folder.CStr(), categoryId, subId, candidate.suffix.CStr(), 0u);
    if (!FileUtil::IsFile(probe))
      continue;
    if (platformWord != nullptr)
      *platformWord = candidate.platform;
    // For any number but 0 the returned path is unchecked and may name a file that does not exist
    // yet.
    return Utf8String::ConstructFormatted(format, base.CStr(), folder.CStr(), categoryId, subId,
                                          candidate.suffix.CStr(), fileNumber);
  }
  return Utf8String();
}

namespace {

// The installed set's data file 0 without its ".sdat" and ".dat0" endings; empty when none.
Utf8String InstalledSetBase(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId) {
  // Every suffix is tried with ".sdat" before any without it, so an ".sdat" set wins even when its
  // suffix comes later in the order.
  Utf8String found = FindDataFile(gameFolder, categoryId, subId, 0, nullptr, true);
  if (found.IsEmpty())
    found = FindDataFile(gameFolder, categoryId, subId, 0, nullptr, false);
  // ".sdat" is the outer ending and has to go first: 0a0100.win32.dat0.sdat becomes
  // 0a0100.win32.dat0, then 0a0100.win32.
  return CutEnding(CutEnding(found, ".sdat"), ".dat0");
}

}  // namespace

Utf8String FindIndexFile(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId) {
  Utf8String found = InstalledSetBase(gameFolder, categoryId, subId);
  if (found.IsEmpty())
    return found;
  // The index file itself is not probed: a non-empty result only says that the set's data file 0
  // exists.
  return found + ".index";
}

Utf8String FindDatabaseFile(const Utf8String& gameFolder, uint16_t categoryId, uint16_t subId) {
  Utf8String found = InstalledSetBase(gameFolder, categoryId, subId);
  if (found.IsEmpty())
    return found;
  found += ".ardb";
  size_t slash = found.ByteLength();
  for (size_t i = 0; i < found.ByteLength(); ++i) {
    if (found[i] == '/')
      slash = i;
  }
  // Puts an underscore before the file name: 0a0100.win32.ardb becomes _0a0100.win32.ardb. A slash
  // position equal to the length means none was found, and the ".ardb" added above guarantees a
  // character after the slash.
  if (slash < found.ByteLength() && found[slash + 1] != '_') {
    found = found.SubstrBytes(0, slash) + "/_" + found.SubstrBytes(slash + 1).CStr();
  }
  return found;
}

// Drops underscores anywhere in the name, then wants six hexadecimal digits, alone or followed by
// a dot. Either output may be null, and neither is written on failure.
bool ParseFileName(const Utf8String& path, uint16_t* categoryId, uint32_t* value) {
  Utf8String name;
  Utf8String full = PathUtil::GetFileName(path);
  for (size_t i = 0; i < full.ByteLength(); ++i) {
    if (full[i] != '_')
      name += full[i];
  }
  size_t dot = name.FindByte('.');
  if (dot == 6) {
    name = name.SubstrBytes(0, 6);
  } else if (name.ByteLength() != 6) {
    return false;
  }
  // Six digits reach 0xffffff at most, so a negative result can only mean a character that is not
  // hexadecimal.
  int parsed = ParseHex(name);
  if (parsed < 0)
    return false;
  if (categoryId != nullptr)
    *categoryId = static_cast<uint16_t>((parsed >> 16) & 0xff);
  if (value != nullptr)
    *value = static_cast<uint32_t>(parsed);
  return true;
}

bool PlatformOfName(const Utf8String& path, int* index) {
  Utf8String name = PathUtil::GetFileName(path);
  for (int i = 0; i < PLATFORM_WORD_COUNT; ++i) {
    Utf8String needle = Utf8String(".") + PLATFORM_WORDS[i];
    if (name.Find(needle) != Utf8String::npos) {
      if (index != nullptr)
        *index = i;
      return true;
    }
  }
  if (index != nullptr)
    *index = -1;
  return false;
}

bool ParseHexDigits(const char* text, size_t length, uint32_t* value) {
  uint32_t result = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    // Four bits per digit: "0a01" runs through 0, 0xa, 0xa0, 0xa01. Past eight digits the leading
    // ones are shifted out.
    result = (result << 4) | digit;
  }
  *value = result;
  return true;
}

int ParseHex(const Utf8String& text) {
  uint32_t value = 0;
  if (!ParseHexDigits(text.CStr(), text.ByteLength(), &value))
    return -1;
  return static_cast<int>(value);
}

}  // namespace ArcPackPaths

namespace {
std::tm LocalNow() {
  std::tm parts{};
  platform::ToLocalTime(static_cast<int64_t>(std::time(nullptr)), parts);
  return parts;
}
}  // namespace

int FormatLocalDate(char* buffer, size_t size) {
  std::tm t = LocalNow();
  // tm_year counts from 1900 and tm_mon from 0. The result is snprintf's: the length of the full
  // text, even when the buffer was too small for it.
  return std::snprintf(buffer, size, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

int FormatLocalTime(char* buffer, size_t size) {
  std::tm t = LocalNow();
  return std::snprintf(buffer, size, "%02d%02d%02d00", t.tm_hour, t.tm_min, t.tm_sec);
}

int LocalDateNumber() {
  char text[32];
  FormatLocalDate(text, sizeof text);
  return std::atoi(text);
}

int LocalTimeNumber() {
  char text[32];
  FormatLocalTime(text, sizeof text);
  // As a number the leading zero is lost: 09:05:07 is formatted as 09050700 and returned as
  // 9050700.
  return std::atoi(text);
}

}  // namespace orvyn::patch
