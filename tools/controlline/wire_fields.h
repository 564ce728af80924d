#pragma once
// A record on a control line: one line of blank-separated fields, every text hex-encoded so that
// no byte of it can end the line or split a field, and "-" for a value that is absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvyn::tools {

// One field: a text as "=" followed by its bytes in hex ("=" alone for an empty text).
std::string EncodeWireText(std::string_view text);
std::optional<std::string> DecodeWireText(std::string_view field);

using WireTextPairs = std::vector<std::pair<std::string, std::string>>;

class FieldWriter {
 public:
  void Text(std::string_view text);
  void Number(std::uint64_t value);
  void Optional(const std::optional<std::uint64_t>& value);
  void OptionalText(const std::optional<std::string>& text);
  // Their count, then each name and value.
  void Pairs(const WireTextPairs& pairs);
  std::string Take() { return std::move(m_line); }

 private:
  void Field(std::string_view field);
  std::string m_line;
};

// Reads the fields in the order they were written; any malformed field fails the whole line.
class FieldReader {
 public:
  explicit FieldReader(std::string_view line) : m_rest(line) {}

  bool Text(std::string& out);
  template <typename T>
  bool Number(T& out) {
    std::uint64_t value = 0;
    if (!Unsigned(value))
      return false;
    out = static_cast<T>(value);
    return true;
  }
  bool Optional(std::optional<std::uint64_t>& out);
  bool OptionalText(std::optional<std::string>& out);
  bool Pairs(WireTextPairs& out);
  // Every field was read and none was malformed.
  bool AtEnd() const { return m_ok && m_rest.empty(); }

 private:
  bool Unsigned(std::uint64_t& out);
  bool TakeAbsent();
  // "-", or a value as `read` reads it.
  template <typename T, typename Read>
  bool OptionalOf(std::optional<T>& out, Read read) {
    if (TakeAbsent()) {
      out.reset();
      return true;
    }
    T value{};
    if (!read(value))
      return false;
    out = std::move(value);
    return true;
  }
  std::string_view Next();
  bool Fail();

  std::string_view m_rest;
  bool m_ok = true;
};

}  // namespace orvyn::tools
