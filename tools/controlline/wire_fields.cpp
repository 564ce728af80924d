/*
 * Writes and reads lines of blank-separated fields. FieldWriter appends fields to m_line, and
 * FieldReader cuts them off the front of m_rest, so both ends must handle the same fields in the
 * same order. Text travels as "=" and hex digits, which keeps blanks and newlines out of the
 * fields. A malformed field makes the read return false and clears m_ok.
 */
#include "tools/controlline/wire_fields.h"

#include <charconv>

namespace orvyn::tools {

namespace {

constexpr char kHex[] = "0123456789abcdef";
// Distinct from empty text, which is written as "=".
constexpr std::string_view kAbsent = "-";

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  // Only lower-case digits are taken, the form that the encoder writes.
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeWireText(std::string_view text) {
  // "Hi" becomes "=4869".
  std::string field = "=";
  field.reserve(1 + text.size() * 2);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    field += kHex[byte >> 4];
    field += kHex[byte & 0x0F];
  }
  return field;
}

std::optional<std::string> DecodeWireText(std::string_view field) {
  // The mark plus two digits for each byte makes an odd length, so an even one means a digit is
  // missing or extra. The check also keeps field[i + 1] below within range.
  if (field.empty() || field[0] != '=' || field.size() % 2 == 0)
    return std::nullopt;
  std::string text;
  text.reserve(field.size() / 2);
  for (std::size_t i = 1; i < field.size(); i += 2) {
    const int high = HexValue(field[i]);
    const int low = HexValue(field[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    // The digits 4 and 8 join as 0x48, "H".
    text += static_cast<char>(high << 4 | low);
  }
  return text;
}

void FieldWriter::Text(std::string_view text) {
  Field(EncodeWireText(text));
}

void FieldWriter::Number(std::uint64_t value) {
  Field(std::to_string(value));
}

void FieldWriter::Optional(const std::optional<std::uint64_t>& value) {
  if (value)
    Number(*value);
  else
    Field(kAbsent);
}

void FieldWriter::OptionalText(const std::optional<std::string>& text) {
  if (text)
    Text(*text);
  else
    Field(kAbsent);
}

void FieldWriter::Pairs(const WireTextPairs& pairs) {
  // The count goes first so the reader knows where the pairs end: the one pair a, b becomes "1 =61
  // =62".
  Number(pairs.size());
  for (const auto& [name, value] : pairs) {
    Text(name);
    Text(value);
  }
}

void FieldWriter::Field(std::string_view field) {
  if (!m_line.empty())
    m_line += ' ';
  m_line += field;
}

bool FieldReader::Text(std::string& out) {
  // The target is assigned only after a full decode, so a failed read leaves it as it was.
  auto text = DecodeWireText(Next());
  if (!text)
    return Fail();
  out = std::move(*text);
  return true;
}

bool FieldReader::Unsigned(std::uint64_t& out) {
  const std::string_view field = Next();
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be digits; "12x", an empty field and the absent mark all fail.
  if (field.empty() || error != std::errc() || end != field.data() + field.size())
    return Fail();
  out = value;
  return true;
}

bool FieldReader::Optional(std::optional<std::uint64_t>& out) {
  return OptionalOf(out, [this](std::uint64_t& value) { return Unsigned(value); });
}

bool FieldReader::OptionalText(std::optional<std::string>& out) {
  return OptionalOf(out, [this](std::string& text) { return Text(text); });
}

bool FieldReader::Pairs(WireTextPairs& out) {
  std::size_t count = 0;
  // Each pair takes at least two characters of the line: a larger count is a lie.
  if (!Number(count) || count > m_rest.size())
    return Fail();
  out.clear();
  for (std::size_t i = 0; i < count; ++i) {
    std::string name, value;
    // Text has already recorded the failure, so a plain false is enough. Pairs read before it stay
    // in the output.
    if (!Text(name) || !Text(value))
      return false;
    out.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

bool FieldReader::TakeAbsent() {
  // Looks at the next field without taking it, so a present value is left for its own reader.
  // Finding no mark is not a failure and does not touch m_ok.
  if (m_rest.substr(0, m_rest.find(' ')) != kAbsent)
    return false;
  Next();
  return true;
}

std::string_view FieldReader::Next() {
  // "1 =61 =62" yields "1" and leaves "=61 =62". Past the last field it yields an empty view,
  // which Text and Unsigned refuse, so a line that is too short fails.
  const std::size_t blank = m_rest.find(' ');
  const std::string_view field = m_rest.substr(0, blank);
  m_rest = blank == std::string_view::npos ? std::string_view() : m_rest.substr(blank + 1);
  return field;
}

bool FieldReader::Fail() {
  // Returning false as well lets a caller record the failure and leave in one statement.
  m_ok = false;
  return false;
}

}  // namespace orvyn::tools
