/*
 * Splits the first line of a response head by looking for one delimiter after another, each search
 * starting just past the previous hit and bounded by the line's end. Every field is stored as soon
 * as its delimiter is found, so a failure keeps the earlier ones. The numbers go through a decimal
 * reader that works on a range and needs no terminator.
 */
#include "net/http/http_status_line.h"

#include <cstring>
#include <limits>

namespace orvyn::net {

namespace {

// The check on the bounds comes first because the length is cast to an unsigned type and would
// wrap if start lay past bound.
const char* FindIn(const char* start, const char* bound, char wanted) {
  if (start >= bound)
    return nullptr;
  return static_cast<const char*>(
      std::memchr(start, wanted, static_cast<std::size_t>(bound - start)));
}

}  // namespace

std::int32_t ReadHttpDecimal(const char* start, const char* bound) {
  const char* at = start;
  while (at < bound && (*at == ' ' || *at == '\t'))
    ++at;
  bool negative = false;
  if (at < bound && (*at == '+' || *at == '-'))
    negative = *at++ == '-';
  std::int64_t value = 0;
  while (at < bound && *at >= '0' && *at <= '9') {
    value = value * 10 + (*at++ - '0');
    // An overflow parks the value at 2147483648 and skips the other digits. Negated, that is
    // exactly the smallest 32-bit number; positive, it is cut to 2147483647 below.
    if (value > std::numeric_limits<std::int32_t>::max()) {
      value = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
      while (at < bound && *at >= '0' && *at <= '9')
        ++at;
    }
  }
  if (negative)
    value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

HttpStatusLine::HttpStatusLine(const char* text) {
  if (text != nullptr)
    Parse(text);
}

const char* HttpStatusLine::ReadToken(const char* start, const char* bound, char delimiter,
                                      std::string& out) {
  out.clear();
  const char* found = FindIn(start, bound, delimiter);
  if (found == nullptr)
    return nullptr;
  out.assign(start, found);
  return found;
}

bool HttpStatusLine::Parse(const char* text) {
  m_protocol.clear();
  m_majorVersion = 0;
  m_minorVersion = 0;
  m_statusCode = -1;
  m_reason.clear();
  m_lineLength = 0;
  if (text == nullptr)
    return false;

  const char* textEnd = text + std::strlen(text);
  const char* lineEnd = textEnd;
  const char* newline = FindIn(text, textEnd, '\n');
  if (newline != nullptr) {
    if (newline == text || newline[-1] != '\r')
      return false;
    lineEnd = newline + 1;
  }

  const char* slash = ReadToken(text, lineEnd, '/', m_protocol);
  if (slash == nullptr)
    return false;

  const char* major = slash + 1;
  if (major >= lineEnd)
    return false;
  const char* dot = FindIn(major, lineEnd, '.');
  if (dot == nullptr)
    return false;
  m_majorVersion = ReadHttpDecimal(major, dot);

  const char* minor = dot + 1;
  const char* blank = FindIn(minor, lineEnd, ' ');
  if (blank == nullptr)
    return false;
  m_minorVersion = ReadHttpDecimal(minor, blank);

  const char* code = blank + 1;
  // The blank after the code is required even without a reason: "HTTP/1.1 200\r\n" fails here with
  // the code still -1.
  const char* codeEnd = FindIn(code, lineEnd, ' ');
  if (codeEnd == nullptr)
    return false;
  m_statusCode = ReadHttpDecimal(code, codeEnd);

  const char* reason = codeEnd + 1;
  const char* cr = FindIn(reason, lineEnd, '\r');
  // A lone line without any line end keeps the rest of the text as its reason.
  m_reason.assign(reason, cr != nullptr ? cr : lineEnd);

  // The line end counts too: "HTTP/1.1 200 OK\r\n" gives 17.
  m_lineLength = static_cast<std::uint64_t>(lineEnd - text);
  return true;
}

}  // namespace orvyn::net
