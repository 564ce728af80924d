/*
 * Turns a stream socket into newline-ended lines. ReadLine serves from m_buffer and has Fill
 * receive more until a newline is there; bytes after it wait for the next read. Each writer adds
 * the newlines and sends through WriteAll. Answers carry no tag, so they must be read in order and
 * in full: a record line left unread would be taken for the answer to the next Ask.
 */
#include "tools/controlline/control_line.h"

#include <charconv>

namespace orvyn::tools {

ControlCommand SplitControlCommand(std::string_view line) {
  // "get a b" gives "get" and "a b". Both parts are views into the caller's text, which must
  // outlive them.
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos)
    return {line, {}};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

ControlLine::ControlLine(platform::SocketApi& api, platform::SocketHandle socket)
    : m_api(api), m_socket(socket) {}

ControlLine::~ControlLine() {
  if (m_socket != platform::INVALID_SOCKET_HANDLE)
    m_api.Close(m_socket);
}

bool ControlLine::Fill() {
  char chunk[65536];
  const long got = m_api.Receive(m_socket, chunk, sizeof chunk);
  if (got <= 0)
    return false;
  m_buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

bool ControlLine::ReadLine(std::string& line) {
  std::size_t end;
  // When receiving fails, a partial line stays in the buffer, so a read after a time-out can still
  // complete it.
  while ((end = m_buffer.find('\n')) == std::string::npos) {
    if (!Fill())
      return false;
  }
  line = m_buffer.substr(0, end);
  m_buffer.erase(0, end + 1);
  return true;
}

bool ControlLine::WriteAll(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // One send may take only part of the bytes, so the rest is offered again from where it ended.
    const long n = m_api.Send(m_socket, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0)
      return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ControlLine::WriteLine(std::string_view line) {
  std::string out(line);
  out += '\n';
  return WriteAll(out);
}

std::optional<std::string> ControlLine::Ask(std::string_view command) {
  std::string answer;
  if (!WriteLine(command) || !ReadLine(answer))
    return std::nullopt;
  return answer;
}

bool ControlLine::WriteRecords(const std::vector<std::string>& records) {
  // The reader counts lines, so a record must not contain a newline itself.
  std::string out = std::to_string(records.size()) + "\n";
  for (const std::string& record : records)
    out += record + "\n";
  return WriteAll(out);
}

bool ControlLine::ReadRecords(std::vector<std::string>& records) {
  records.clear();
  std::string line;
  if (!ReadLine(line))
    return false;
  std::uint64_t count = 0;
  // The number must fill the whole line: "3" is taken, "3x" and an empty line are refused.
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), count);
  if (line.empty() || error != std::errc() || end != line.data() + line.size())
    return false;
  return ReadRecordLines(count, records);
}

bool ControlLine::ReadRecordLines(std::uint64_t count, std::vector<std::string>& records) {
  records.clear();
  std::string line;
  for (std::uint64_t i = 0; i < count; ++i) {
    // On failure the records read so far stay in the list.
    if (!ReadLine(line))
      return false;
    records.push_back(std::move(line));
  }
  return true;
}

}  // namespace orvyn::tools
