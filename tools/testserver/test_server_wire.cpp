#include "tools/testserver/test_server_wire.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace orvyn::tools {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kAbsent = "-";

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

class FieldWriter {
 public:
  void Text(std::string_view text) { Field(EncodeWireText(text)); }
  void Number(std::uint64_t value) { Field(std::to_string(value)); }
  void Optional(const std::optional<std::uint64_t>& value) {
    Field(value ? std::to_string(*value) : std::string(kAbsent));
  }
  void OptionalText(const std::optional<std::string>& text) {
    if (text)
      Text(*text);
    else
      Field(std::string(kAbsent));
  }
  void Headers(const HeaderList& headers) {
    Number(headers.size());
    for (const auto& [name, value] : headers) {
      Text(name);
      Text(value);
    }
  }
  std::string Take() { return std::move(m_line); }

 private:
  void Field(const std::string& field) {
    if (!m_line.empty())
      m_line += ' ';
    m_line += field;
  }
  std::string m_line;
};

// Reads the fields in the order they were written; any malformed field fails the whole line.
class FieldReader {
 public:
  explicit FieldReader(std::string_view line) : m_rest(line) {}

  bool Text(std::string& out) {
    auto text = DecodeWireText(Next());
    if (!text)
      return Fail();
    out = std::move(*text);
    return true;
  }
  template <typename T>
  bool Number(T& out) {
    const std::string_view field = Next();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
      return Fail();
    out = static_cast<T>(value);
    return true;
  }
  bool Optional(std::optional<std::uint64_t>& out) {
    if (Peek() == kAbsent) {
      Next();
      out.reset();
      return true;
    }
    std::uint64_t value = 0;
    if (!Number(value))
      return false;
    out = value;
    return true;
  }
  bool OptionalText(std::optional<std::string>& out) {
    if (Peek() == kAbsent) {
      Next();
      out.reset();
      return true;
    }
    std::string text;
    if (!Text(text))
      return false;
    out = std::move(text);
    return true;
  }
  bool Headers(HeaderList& out) {
    std::size_t count = 0;
    if (!Number(count) || count > m_rest.size())
      return Fail();
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
      std::string name, value;
      if (!Text(name) || !Text(value))
        return false;
      out.emplace_back(std::move(name), std::move(value));
    }
    return true;
  }
  bool AtEnd() const { return m_ok && m_rest.empty(); }
  bool Ok() const { return m_ok; }

 private:
  std::string_view Peek() const { return m_rest.substr(0, m_rest.find(' ')); }
  std::string_view Next() {
    const std::size_t blank = m_rest.find(' ');
    const std::string_view field = m_rest.substr(0, blank);
    m_rest = blank == std::string_view::npos ? std::string_view() : m_rest.substr(blank + 1);
    return field;
  }
  bool Fail() {
    m_ok = false;
    return false;
  }

  std::string_view m_rest;
  bool m_ok = true;
};

}  // namespace

std::string EncodeWireText(std::string_view text) {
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
  if (field.empty() || field[0] != '=' || field.size() % 2 == 0)
    return std::nullopt;
  std::string text;
  text.reserve(field.size() / 2);
  for (std::size_t i = 1; i < field.size(); i += 2) {
    const int high = HexValue(field[i]);
    const int low = HexValue(field[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    text += static_cast<char>(high << 4 | low);
  }
  return text;
}

std::string EncodeTestResponse(const TestResponse& response) {
  FieldWriter out;
  out.Number(static_cast<std::uint64_t>(response.status));
  out.Text(response.reason);
  out.Headers(response.headers);
  out.Text(response.body);
  out.Optional(response.patternSize);
  out.Text(response.bodyFile);
  out.OptionalText(response.rawHead);
  out.Number(response.chunked ? 1 : 0);
  out.Number(response.chunkSize);
  out.Number(response.honourRanges ? 1 : 0);
  out.Number(static_cast<std::uint64_t>(response.headDelay.count()));
  out.Optional(response.stallAfter);
  out.Optional(response.resetAfter);
  out.Optional(response.corruptOffset);
  out.Number(response.closeWithoutResponse ? 1 : 0);
  out.Text(response.bodyRoot);
  return out.Take();
}

std::optional<TestResponse> DecodeTestResponse(std::string_view line) {
  FieldReader in(line);
  TestResponse response;
  int chunked = 0, ranges = 0, close = 0;
  std::uint64_t delay = 0;
  const bool read =
      in.Number(response.status) && in.Text(response.reason) && in.Headers(response.headers) &&
      in.Text(response.body) && in.Optional(response.patternSize) && in.Text(response.bodyFile) &&
      in.OptionalText(response.rawHead) && in.Number(chunked) && in.Number(response.chunkSize) &&
      in.Number(ranges) && in.Number(delay) && in.Optional(response.stallAfter) &&
      in.Optional(response.resetAfter) && in.Optional(response.corruptOffset) && in.Number(close) &&
      in.Text(response.bodyRoot);
  if (!read || !in.AtEnd())
    return std::nullopt;
  response.chunked = chunked != 0;
  response.honourRanges = ranges != 0;
  response.closeWithoutResponse = close != 0;
  response.headDelay = std::chrono::milliseconds(delay);
  return response;
}

std::string EncodeRecordedRequest(const RecordedRequest& request) {
  FieldWriter out;
  out.Text(request.method);
  out.Text(request.target);
  out.Text(request.version);
  out.Headers(request.headers);
  out.Text(request.rawHead);
  out.Text(request.body);
  out.Number(request.bodySize);
  return out.Take();
}

std::optional<RecordedRequest> DecodeRecordedRequest(std::string_view line) {
  FieldReader in(line);
  RecordedRequest request;
  const bool read = in.Text(request.method) && in.Text(request.target) &&
                    in.Text(request.version) && in.Headers(request.headers) &&
                    in.Text(request.rawHead) && in.Text(request.body) &&
                    in.Number(request.bodySize);
  if (!read || !in.AtEnd())
    return std::nullopt;
  return request;
}

}  // namespace orvyn::tools
