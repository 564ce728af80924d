#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <string>
#include <string_view>

#include "tools/testserver/control_channel.h"
#include "tools/testserver/test_server_wire.h"

namespace orvyn::tools {

namespace {

class LineSocket {
 public:
  explicit LineSocket(int fd) : m_fd(fd) {}
  ~LineSocket() { ::close(m_fd); }
  LineSocket(const LineSocket&) = delete;
  LineSocket& operator=(const LineSocket&) = delete;

  // False once the peer has closed.
  bool ReadLine(std::string& line) {
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      char chunk[65536];
      const ssize_t got = ::recv(m_fd, chunk, sizeof(chunk), 0);
      if (got <= 0)
        return false;
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }

  bool WriteLine(std::string line) {
    line += '\n';
    std::size_t sent = 0;
    while (sent < line.size()) {
      const ssize_t put = ::send(m_fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (put <= 0)
        return false;
      sent += static_cast<std::size_t>(put);
    }
    return true;
  }

 private:
  int m_fd;
  std::string m_buffer;
};

std::uint64_t ReadNumber(std::string_view text) {
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The answer to one command: "ok ...", or "error" for a command it does not know or cannot read.
std::string Execute(TestServer& server, std::string_view line, LineSocket& channel) {
  const std::size_t blank = line.find(' ');
  const std::string_view command = line.substr(0, blank);
  const std::string_view rest =
      blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  const std::string_view first = rest.substr(0, rest.find(' '));
  const std::string_view after = rest.find(' ') == std::string_view::npos
                                     ? std::string_view()
                                     : rest.substr(rest.find(' ') + 1);

  if (command == "start") {
    if (!server.Start(static_cast<std::uint16_t>(ReadNumber(first))))
      return "error";
    return "ok " + std::to_string(server.Port());
  }
  if (command == "stop") {
    server.Stop();
    return "ok";
  }
  if (command == "response" || command == "default") {
    const auto target = DecodeWireText(first);
    const auto response = DecodeTestResponse(command == "default" ? rest : after);
    if (!response || (command == "response" && !target))
      return "error";
    if (command == "default")
      server.SetDefaultResponse(*response);
    else
      server.SetResponse(*target, *response);
    return "ok";
  }
  if (command == "fileroot" || command == "private") {
    const auto text = DecodeWireText(first);
    if (!text)
      return "error";
    if (command == "fileroot")
      server.SetFileRoot(*text);
    else
      server.KeepBodyOutOfLog(*text);
    return "ok";
  }
  if (command == "count")
    return "ok " + std::to_string(server.RequestCount());
  if (command == "wait") {
    const bool reached = server.WaitForRequests(static_cast<std::size_t>(ReadNumber(first)),
                                                std::chrono::milliseconds(ReadNumber(after)));
    return reached ? "ok 1" : "ok 0";
  }
  if (command == "requests") {
    std::uint64_t total = 0;
    const auto requests = server.Requests(&total);
    // The requests follow the answer's line, one line each.
    if (!channel.WriteLine("ok " + std::to_string(total) + " " + std::to_string(requests.size())))
      return "";
    for (const auto& request : requests) {
      if (!channel.WriteLine(EncodeRecordedRequest(request)))
        return "";
    }
    return "";
  }
  return "error";
}

}  // namespace

int ServeControlChannel(TestServer& server, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return 1;
  LineSocket channel(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    return 1;
  std::string line;
  while (channel.ReadLine(line)) {
    const std::string answer = Execute(server, line, channel);
    if (!answer.empty() && !channel.WriteLine(answer))
      break;
  }
  server.Stop();
  return 0;
}

}  // namespace orvyn::tools
