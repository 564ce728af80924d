#pragma once
// The first line of a response head: protocol, version, status code and reason.

#include <cstdint>
#include <string>

namespace orvyn::net {

class HttpStatusLine {
 public:
  explicit HttpStatusLine(const char* text = nullptr);
  virtual ~HttpStatusLine() = default;

  // Parses a zero-terminated text whose first line is a status line ("HTTP/1.1 200 OK\r\n").
  // A failed parse leaves the fields of the steps that succeeded; the status code stays -1 when
  // the parse stopped before it.
  bool Parse(const char* text);

  const std::string& GetProtocol() const { return m_protocol; }
  std::int32_t GetMajorVersion() const { return m_majorVersion; }
  std::int32_t GetMinorVersion() const { return m_minorVersion; }
  std::int32_t GetStatusCode() const { return m_statusCode; }
  const std::string& GetReason() const { return m_reason; }
  std::uint64_t GetLineLength() const { return m_lineLength; }

  // The span from `start` up to the first `delimiter`, when that lies before `bound`: returns the
  // delimiter's position, else null (and `out` empty).
  static const char* ReadToken(const char* start, const char* bound, char delimiter,
                               std::string& out);

 private:
  std::string m_protocol;
  std::int32_t m_majorVersion = 0;
  std::int32_t m_minorVersion = 0;
  std::int32_t m_statusCode = -1;
  std::string m_reason;
  std::uint64_t m_lineLength = 0;
};

// Reads a signed decimal number the way the head parsers do: leading blanks and one sign allowed,
// reading stops at the first non-digit, no digits give 0; values beyond 32 bits saturate.
std::int32_t ReadHttpDecimal(const char* start, const char* bound);

}  // namespace orvyn::net
