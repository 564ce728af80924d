#include "tools/publisher/control_stream.h"

#include <optional>
#include <utility>

#include "tools/publisher/publisher_faults.h"

namespace orvyn::tools {

namespace {

// A request's line: method, target, header count and body length; its header lines follow as
// "<name>\t<value>", then the body and a line end. Heads never hold tabs or line ends in names
// and targets, and the body is counted.
std::string RequestLine(const RecordedRequest& request) {
  return request.method + " " + request.target + " " + std::to_string(request.headers.size()) +
         " " + std::to_string(request.body.size()) + "\n";
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1)
    fields.push_back(line.substr(start, at - start));
  fields.push_back(line.substr(start));
  return fields;
}

std::optional<std::uint64_t> CountOf(const std::string& line) {
  return ParseFaultNumber(line);
}

}  // namespace

ControlStream::ControlStream(platform::SocketApi& api, platform::SocketHandle socket)
    : m_api(api), m_socket(socket) {}

ControlStream::~ControlStream() {
  m_api.Close(m_socket);
}

bool ControlStream::Fill() {
  char chunk[16384];
  const long got = m_api.Receive(m_socket, chunk, sizeof chunk);
  if (got <= 0)
    return false;
  m_buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

bool ControlStream::ReadLine(std::string& line) {
  std::size_t end;
  while ((end = m_buffer.find('\n')) == std::string::npos) {
    if (!Fill())
      return false;
  }
  line = m_buffer.substr(0, end);
  m_buffer.erase(0, end + 1);
  return true;
}

bool ControlStream::ReadBytes(std::size_t count, std::string& bytes) {
  while (m_buffer.size() < count) {
    if (!Fill())
      return false;
  }
  bytes = m_buffer.substr(0, count);
  m_buffer.erase(0, count);
  return true;
}

bool ControlStream::Write(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const long n = m_api.Send(m_socket, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0)
      return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ControlStream::ReadCount(std::uint64_t& count) {
  std::string line;
  if (!ReadLine(line))
    return false;
  const auto read = CountOf(line);
  count = read.value_or(0);
  return read.has_value();
}

bool ControlStream::ReadFields(char separator, std::size_t count,
                               std::vector<std::string>& fields) {
  std::string line;
  if (!ReadLine(line))
    return false;
  fields = Split(line, separator);
  return fields.size() == count;
}

bool ControlStream::WriteRequests(const std::vector<RecordedRequest>& requests) {
  std::string out = std::to_string(requests.size()) + "\n";
  for (const RecordedRequest& request : requests) {
    out += RequestLine(request);
    for (const auto& [name, value] : request.headers)
      out += name + "\t" + value + "\n";
    out += request.body + "\n";
  }
  return Write(out);
}

bool ControlStream::ReadRequests(std::vector<RecordedRequest>& requests) {
  requests.clear();
  std::uint64_t count = 0;
  if (!ReadCount(count))
    return false;
  std::string line;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::vector<std::string> fields;
    if (!ReadFields(' ', 4, fields))
      return false;
    const auto headers = CountOf(fields[2]);
    const auto bodyLength = CountOf(fields[3]);
    if (!headers || !bodyLength)
      return false;
    RecordedRequest request;
    request.method = fields[0];
    request.target = fields[1];
    for (std::uint64_t h = 0; h < *headers; ++h) {
      if (!ReadLine(line))
        return false;
      const auto tab = line.find('\t');
      if (tab == std::string::npos)
        return false;
      request.headers.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    std::string body;
    if (!ReadBytes(static_cast<std::size_t>(*bodyLength) + 1, body) || body.back() != '\n')
      return false;
    body.pop_back();
    request.body = std::move(body);
    request.bodySize = request.body.size();
    requests.push_back(std::move(request));
  }
  return true;
}

bool ControlStream::WritePatches(const std::vector<PublishedPatch>& patches) {
  std::string out = std::to_string(patches.size()) + "\n";
  for (const PublishedPatch& p : patches) {
    out += p.repository + "\t" + p.version + "\t" + p.relativePath + "\t" +
           std::to_string(p.blockSize) + "\t" + std::to_string(p.size) + "\t" + p.hashList + "\n";
  }
  return Write(out);
}

bool ControlStream::ReadPatches(std::vector<PublishedPatch>& patches) {
  patches.clear();
  std::uint64_t count = 0;
  if (!ReadCount(count))
    return false;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::vector<std::string> fields;
    if (!ReadFields('\t', 6, fields))
      return false;
    const auto blockSize = CountOf(fields[3]);
    const auto size = CountOf(fields[4]);
    if (!blockSize || !size)
      return false;
    patches.push_back({fields[0], fields[1], fields[2], *blockSize, *size, fields[5]});
  }
  return true;
}

}  // namespace orvyn::tools
