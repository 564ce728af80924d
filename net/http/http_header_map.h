#pragma once
// The header lines of a response head, with exact, case-sensitive look-up: a name keeps the first
// value it was given.

#include <cstdint>
#include <map>
#include <string>

namespace orvyn::net {

class HttpHeaderMap {
 public:
  explicit HttpHeaderMap(const char* text = nullptr);
  virtual ~HttpHeaderMap() = default;

  // Parses a zero-terminated header block that ends with an empty line (CR LF CR LF). Lines
  // without a colon, and lines whose name or value would hold a lone CR or LF, are skipped.
  bool Parse(const char* text);
  // Adds one line given without its line end; empty lines, lines without ':' and lines with an
  // empty name are ignored.
  void AddLine(const std::string& line);
  // Adds the pair unless the name is present or either text holds CR or LF; true when added.
  bool Insert(const std::string& name, const std::string& value);
  bool Find(const std::string& name, std::string& value) const;
  // Look-up by index in the standard header-name table (HttpStandardHeaderName).
  bool FindStandard(int index, std::string& value) const;
  void Clear();

  std::uint64_t GetBlockLength() const { return m_blockLength; }
  const std::map<std::string, std::string>& GetHeaders() const { return m_headers; }

  // The position of the first byte at or after `start` that is neither a blank nor a tab.
  static const char* SkipBlanks(const char* start, const char* bound);

 private:
  std::map<std::string, std::string> m_headers;
  std::uint64_t m_blockLength = 0;
};

}  // namespace orvyn::net
