/*
 * Parses a sheet list in a text or a binary form, told apart by the first four bytes, into entries
 * of name, header file and id. ReadSheetList resets the output and passes the buffer to the
 * matching reader, which consumes it through a shrinking string_view. Both readers stop with false
 * at the first malformed entry and leave the earlier ones in the output. Only the text form
 * carries ids and sets the id table size; binary entries get id -1.
 */
#include "sheets/library/sheet_list_reader.h"

#include <cstring>
#include <string_view>

#include "sheets/library/big_endian.h"

namespace orvyn::sheets {
namespace {

constexpr std::string_view kHeaderSuffix = ".exh";

bool StartsWith(const uint8_t* data, size_t size, const char (&magic)[5]) {
  return size >= 4 && std::memcmp(data, magic, 4) == 0;
}

// Splits off the next line; a line must end with "\n" (a preceding "\r" is dropped).
bool NextLine(std::string_view& rest, std::string_view& line) {
  const size_t end = rest.find('\n');
  if (end == std::string_view::npos) {
    return false;
  }
  line = rest.substr(0, end);
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  rest.remove_prefix(end + 1);
  return true;
}

bool ReadTextList(std::string_view text, SheetList& out) {
  std::string_view line;
  // The first line holds the magic and is dropped whole, whatever else it contains.
  if (!NextLine(text, line)) {
    return false;
  }
  // Starting at -1 lets a list without usable ids end at size 0, which is then raised to 1. Ids 0,
  // 7 and -3 give a size of 8.
  int64_t largest = -1;
  while (!text.empty()) {
    if (!NextLine(text, line)) {
      return false;
    }
    if (!line.empty() && line.front() == '#') {
      continue;
    }
    const size_t comma = line.find(',');
    // An empty line has no comma either, so it fails the whole list; only lines starting with '#'
    // are skipped.
    if (comma == std::string_view::npos || comma == 0) {
      return false;
    }
    SheetListEntry entry;
    entry.name.assign(line.substr(0, comma));
    if (entry.name.size() + kHeaderSuffix.size() >= kMaxSheetFileName) {
      return false;
    }
    entry.headerFile = entry.name + std::string(kHeaderSuffix);
    int64_t id = 0;
    bool negative = false;
    // Characters other than digits and '-' are ignored, and a minus counts wherever it stands:
    // "1-2" gives -12, and no digits at all give 0.
    for (char c : line.substr(comma + 1)) {
      if (c == '-') {
        negative = true;
      } else if (c >= '0' && c <= '9') {
        id = id * 10 + (c - '0');
        // Checking after each digit keeps a long run of digits from overflowing the 64-bit value.
        if (id > kMaxSheetListId) {
          return false;
        }
      }
    }
    entry.id = negative ? -id : id;
    // "-0" is still a minus sign: the entry gets no id slot.
    if (negative && id == 0) {
      entry.id = -1;
    }
    if (entry.id > largest) {
      largest = entry.id;
    }
    out.entries.push_back(std::move(entry));
  }
  out.idTableSize = static_cast<size_t>(largest + 1);
  if (out.idTableSize == 0) {
    out.idTableSize = 1;
  }
  return true;
}

bool ReadCString(std::string_view& rest, std::string& value) {
  const size_t end = rest.find('\0');
  if (end == std::string_view::npos) {
    return false;
  }
  value.assign(rest.substr(0, end));
  rest.remove_prefix(end + 1);
  return true;
}

bool ReadBinaryList(const uint8_t* data, size_t size, SheetList& out) {
  if (size < 16) {
    return false;
  }
  const uint32_t count = ReadBe32(data + 8);
  std::string_view rest(reinterpret_cast<const char*>(data) + 16, size - 16);
  // Each entry takes at least three bytes, which bounds an absurd count before any allocation.
  if (count > rest.size() / 3) {
    return false;
  }
  out.entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SheetListEntry entry;
    if (!ReadCString(rest, entry.name) || !ReadCString(rest, entry.headerFile)) {
      return false;
    }
    if (entry.headerFile.empty() || entry.headerFile.size() >= kMaxSheetFileName) {
      return false;
    }
    // Bytes between the header file's terminator and the newline are skipped unread.
    const size_t lineEnd = rest.find('\n');
    if (lineEnd == std::string_view::npos) {
      return false;
    }
    rest.remove_prefix(lineEnd + 1);
    entry.id = -1;
    out.entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

bool IsTextSheetList(const uint8_t* data, size_t size) {
  return StartsWith(data, size, "EXLT");
}

bool IsBinarySheetList(const uint8_t* data, size_t size) {
  return StartsWith(data, size, "EXLF");
}

bool ReadSheetList(const uint8_t* data, size_t size, SheetList& out) {
  out = SheetList{};
  if (IsBinarySheetList(data, size)) {
    out.binary = true;
    return ReadBinaryList(data, size, out);
  }
  if (IsTextSheetList(data, size)) {
    return ReadTextList(std::string_view(reinterpret_cast<const char*>(data), size), out);
  }
  return false;
}

}  // namespace orvyn::sheets
