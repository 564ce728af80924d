/*
 * Cleans outside text for the report, walking it one UTF-8 character at a time. Cleaned takes
 * length and code point from WellFormedCharacter, lets BreaksTheLine judge the code point, and
 * copies or replaces the character. The public functions choose whether line feeds stay, and
 * ReportGappedField makes a second pass for blanks.
 */
#include "sysinfo/report/report_field.h"

#include <cstdint>

namespace orvyn::sysinfo {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 character at text[at] and its code point; 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, a character cut short).
size_t WellFormedCharacter(std::string_view text, size_t at, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  // These bounds apply to the second byte only. ED A0 80 would decode to the surrogate U+D800, and
  // is refused because A0 exceeds the 9F allowed after ED.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // Checked before any following byte is read, so a character cut off at the end is not read past
  // the text.
  if (text.size() - at < length)
    return 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
      return 0;
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return length;
}

bool BreaksTheLine(uint32_t codePoint, bool keepLineFeeds) {
  if (codePoint == '\n')
    return !keepLineFeeds;
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
         codePoint == 0x2029;
}

std::string Cleaned(std::string_view text, bool keepLineFeeds) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    const size_t length = WellFormedCharacter(text, at, codePoint);
    if (length == 0 || BreaksTheLine(codePoint, keepLineFeeds)) {
      out += kReplacement;
      // After a bad byte the walk moves on by one, so a good character behind it is kept: E2 82 41
      // gives two replacements and then "A".
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(text, at, length);
    at += length;
  }
  return out;
}

}  // namespace

std::string ReportField(std::string_view text) {
  return Cleaned(text, false);
}

std::string ReportGappedField(std::string_view text) {
  const std::string field = Cleaned(text, false);
  std::string out;
  out.reserve(field.size());
  for (size_t at = 0; at < field.size(); ++at) {
    // Neighbours are read from the cleaned text, not from the output, so both blanks of "a  b" are
    // escaped: "a\040\040b".
    const bool alone =
        at > 0 && at + 1 < field.size() && field[at - 1] != ' ' && field[at + 1] != ' ';
    if (field[at] == ' ' && !alone)
      out += "\\040";
    else
      out += field[at];
  }
  return out;
}

std::string ReportBlock(std::string_view text) {
  return Cleaned(text, true);
}

}  // namespace orvyn::sysinfo
