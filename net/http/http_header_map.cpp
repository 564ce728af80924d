/*
 * Splits a response head into name and value pairs and looks them up again. Parse and AddLine both
 * find the colon, skip the blanks after it and hand the pair to Insert, which alone decides
 * whether it is stored. Parse replaces the earlier content; AddLine adds to it.
 */
#include "net/http/http_header_map.h"

#include <cstring>

#include "net/http/http_standard_header.h"

namespace orvyn::net {

namespace {

bool HoldsLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

HttpHeaderMap::HttpHeaderMap(const char* text) {
  if (text != nullptr)
    Parse(text);
}

const char* HttpHeaderMap::SkipBlanks(const char* start, const char* bound) {
  while (start < bound && (*start == ' ' || *start == '\t'))
    ++start;
  return start;
}

bool HttpHeaderMap::Parse(const char* text) {
  // Cleared before the checks, so a failed parse leaves an empty map and length 0, not the
  // previous response.
  Clear();
  if (text == nullptr)
    return false;
  const char* found = std::strstr(text, "\r\n\r\n");
  if (found == nullptr)
    return false;
  const char* blockEnd = found;

  // Lines run from `line` to the next CR LF; the last one ends at the block end.
  const char* line = text;
  while (line < blockEnd) {
    const char* lineEnd = std::strstr(line, "\r\n");  // never beyond blockEnd
    const char* colon =
        static_cast<const char*>(std::memchr(line, ':', static_cast<std::size_t>(lineEnd - line)));
    // A line without a colon, such as the status line HTTP/1.1 200 OK, is passed over without
    // failing the parse.
    if (colon != nullptr) {
      // Blanks are skipped only before the value; those at its end stay part of it.
      const char* value = SkipBlanks(colon + 1, lineEnd);
      Insert(std::string(line, colon), std::string(value, lineEnd));
    }
    line = lineEnd + 2;
  }
  // The 4 counts the closing CR LF CR LF: for "A: b" followed by it, 4 + 4 = 8, the offset of the
  // first byte after the head.
  m_blockLength = static_cast<std::uint64_t>(blockEnd - text) + 4;
  return true;
}

void HttpHeaderMap::AddLine(const std::string& line) {
  const auto colon = line.find(':');
  if (line.empty() || colon == std::string::npos || colon == 0)
    return;
  const char* begin = line.data();
  const char* value = SkipBlanks(begin + colon + 1, begin + line.size());
  Insert(line.substr(0, colon), std::string(value, begin + line.size()));
}

bool HttpHeaderMap::Insert(const std::string& name, const std::string& value) {
  if (HoldsLineBreak(name) || HoldsLineBreak(value))
    return false;
  // emplace leaves an existing entry alone, so a repeated name keeps its first value and the
  // result is false.
  return m_headers.emplace(name, value).second;
}

bool HttpHeaderMap::Find(const std::string& name, std::string& value) const {
  auto it = m_headers.find(name);
  if (it == m_headers.end())
    return false;
  // Written only on a match; otherwise the caller's string keeps what it held.
  value = it->second;
  return true;
}

bool HttpHeaderMap::FindStandard(int index, std::string& value) const {
  const char* name = HttpStandardHeaderName(index);
  // An index without a table entry gives a null name and counts as not found.
  return name != nullptr && Find(name, value);
}

void HttpHeaderMap::Clear() {
  m_headers.clear();
  m_blockLength = 0;
}

}  // namespace orvyn::net
