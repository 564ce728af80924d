/*
 * Turns the body of a version-check answer into patch entries and writes an entry back as one
 * line. ParseMultipartPatchList cuts out the first part, drops its header block and passes one
 * line at a time to ParseLine, which splits at the tabs and lets StoreField fill the entry by
 * position. Numbers go through ReadUnsignedDecimal, which has no failure result, so a malformed
 * field yields a number and not an error. Nothing is kept between calls.
 */
#include "patch/client/patch_list.h"

#include <limits>
#include <string>

namespace orvyn::patch {

namespace {

constexpr std::size_t kFieldCount = 8;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void StoreField(PatchListEntry& entry, std::size_t index, std::string_view piece) {
  switch (index) {
    case 0:
      entry.patchSize = ReadUnsignedDecimal(piece);
      break;
    case 1:
      entry.spaceBytes = ReadUnsignedDecimal(piece);
      break;
    case 2:
      entry.spaceUnitsA = ReadUnsignedDecimal(piece);
      break;
    case 3:
      entry.spaceUnitsB = ReadUnsignedDecimal(piece);
      break;
    case 4:
      entry.versionName = Utf8String(piece.data(), piece.size());
      break;
    case 5:
      entry.text = Utf8String(piece.data(), piece.size());
      break;
    case 6:
      entry.hashBlockSize = ReadUnsignedDecimal(piece);
      break;
    case 7:
      entry.hashList = Utf8String(piece.data(), piece.size());
      break;
    default:
      break;
  }
}

// The piece after the last tab is the URL, however many tabs came before it. With nine tabs the
// piece at index 8 is dropped; with none the whole line is the URL and the other fields keep their
// defaults.
PatchListEntry ParseLine(std::string_view line) {
  PatchListEntry entry;
  std::size_t index = 0;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos;
       tab = line.find('\t', start)) {
    if (index < kFieldCount)
      StoreField(entry, index, line.substr(start, tab - start));
    ++index;
    start = tab + 1;
  }
  const std::string_view url = line.substr(start);
  entry.url = Utf8String(url.data(), url.size());
  return entry;
}

}  // namespace

std::uint64_t ReadUnsignedDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i]))
    ++i;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying, because the product could wrap. At value 1844674407370955161 a
    // digit 5 still fits and gives the maximum exactly, while a 6 does not. Once value is kMax,
    // further digits leave it there.
    if (value > (kMax - digit) / 10) {
      value = kMax;
    } else {
      value = value * 10 + digit;
    }
  }
  return value;
}

std::int32_t ParsePatchType(std::string_view name) {
  if (name == "ZiPatch")
    return 0;
  if (name == "RTPatch")
    return 1;
  if (name == "VcdPatch")
    return 2;
  return -1;
}

bool ParseMultipartPatchList(std::string_view body, std::string_view boundary,
                             VersionCheckResult& result) {
  const std::string delimiter = "--" + std::string(boundary);
  std::size_t start = 0;
  std::size_t found = body.find(delimiter, start);
  // A delimiter exactly at start has no part before it, so step over it and the two line-end bytes
  // behind it. A body that begins with other text never enters this loop, and that text becomes
  // the part.
  while (found != std::string_view::npos && found == start) {
    start = found + delimiter.size() + 2;
    found = start <= body.size() ? body.find(delimiter, start) : std::string_view::npos;
  }
  if (found == std::string_view::npos)
    return false;
  const std::string_view part = body.substr(start, found - start);
  if (part.size() < 3)
    return false;

  std::string_view content;
  // Without an empty line to end a header block, three bytes are dropped instead; the size check
  // above keeps that substr in range.
  const std::size_t headEnd = part.size() >= 4 ? part.find("\r\n\r\n") : std::string_view::npos;
  content = headEnd != std::string_view::npos ? part.substr(headEnd + 4) : part.substr(3);

  while (!content.empty()) {
    const std::size_t newline = content.find('\n');
    std::string_view line = content.substr(0, newline);
    content = newline == std::string_view::npos ? std::string_view() : content.substr(newline + 1);
    // Cutting at the last CR lets CRLF and LF lines parse alike. The line end before the closing
    // delimiter becomes an empty line and is skipped.
    if (const std::size_t cr = line.rfind('\r'); cr != std::string_view::npos)
      line = line.substr(0, cr);
    if (line.empty())
      continue;
    result.patchList.push_back(ParseLine(line));
  }
  return true;
}

std::string FormatPatchListLine(const PatchListEntry& entry) {
  std::string line;
  line += std::to_string(entry.patchSize) + "\t";
  line += std::to_string(entry.spaceBytes) + "\t";
  line += std::to_string(entry.spaceUnitsA) + "\t";
  line += std::to_string(entry.spaceUnitsB) + "\t";
  line += std::string(entry.versionName.CStr()) + "\t";
  line += std::string(entry.text.CStr()) + "\t";
  line += std::to_string(entry.hashBlockSize) + "\t";
  line += std::string(entry.hashList.CStr()) + "\t";
  line += entry.url.CStr();
  line += "\n";
  return line;
}

}  // namespace orvyn::patch
