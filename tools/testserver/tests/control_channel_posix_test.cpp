// The server program driven through its control connection, as a Windows test under Wine drives
// it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "testsupport/run_program.h"
#include "testsupport/run_program_posix.h"
#include "testsupport/wait_until.h"
#include "tools/testserver/test_server_wire.h"
#include "tools/testserver/tests/loopback_client.h"

namespace orvyn::tools {
namespace {

using namespace std::chrono_literals;

// Our end of the control connection: listens, starts the program, takes its connection.
class ControlledProgram {
 public:
  // Listens before starting the program, so that its connection finds a waiting socket. A step
  // that fails leaves m_channel at -1, which Connected reports.
  ControlledProgram() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port in address is still 0, so bind picks a free one, and getsockname reads it back for
    // the command line.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 1) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    int output = -1;
    m_pid = testsupport::StartWithOutput(
        {ORVYN_TESTSERVER_PROGRAM, "--control", std::to_string(ntohs(address.sin_port))}, output);
    if (output >= 0)
      ::close(output);
    // Bounded, so that a program that never connects makes Connected false instead of blocking the
    // test in accept4.
    pollfd entry{m_listener, POLLIN, 0};
    if (m_pid > 0 && ::poll(&entry, 1, 30000) == 1)
      m_channel = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  }
  ~ControlledProgram() {
    // Closing the channel first lets the program end by itself; the kill is for one still running
    // after Ended has waited.
    CloseChannel();
    ::close(m_listener);
    // With m_pid at -1, kill and waitpid would address more than this one child, hence the check.
    if (m_pid > 0 && !Ended()) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  ControlledProgram(const ControlledProgram&) = delete;
  ControlledProgram& operator=(const ControlledProgram&) = delete;

  bool Connected() const { return m_channel >= 0; }

  // Sends one command and returns the first line of its answer. A failed send, a closed channel or
  // ten silent seconds give an empty string.
  std::string Ask(const std::string& line) {
    const std::string sent = line + "\n";
    if (::send(m_channel, sent.data(), sent.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(sent.size())) {
      return "";
    }
    return ReadLine();
  }

  std::string ReadLine() {
    // One recv may bring several lines or part of one, so what follows the newline stays in
    // m_buffer for the next call.
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
      }
      pollfd entry{m_channel, POLLIN, 0};
      char chunk[4096];
      if (::poll(&entry, 1, 10000) != 1)
        return "";
      const ssize_t got = ::recv(m_channel, chunk, sizeof(chunk), 0);
      if (got <= 0)
        return "";
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }

  void CloseChannel() {
    if (m_channel >= 0)
      ::close(m_channel);
    // Reset so that the destructor's second call does not close a descriptor number reused since.
    m_channel = -1;
  }

  // Whether the program has ended (and was reaped), waiting a bounded time for it.
  bool Ended() {
    // A reaped child cannot be waited for again, so the first success is remembered.
    if (m_reaped)
      return true;
    int status = 0;
    m_reaped =
        testsupport::WaitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, 20s);
    return m_reaped;
  }

 private:
  int m_listener = -1;
  int m_channel = -1;
  pid_t m_pid = -1;
  bool m_reaped = false;
  std::string m_buffer;
};

TEST(ControlChannel, DrivesTheServerAndEndsWithTheConnection) {
  ControlledProgram program;
  ASSERT_TRUE(program.Connected());
  TestResponse made;
  made.status = 201;
  made.reason = "Made";
  // Scripted before the start, as a test does with the server itself.
  EXPECT_EQ(program.Ask("response " + EncodeWireText("/hello") + " " + EncodeTestResponse(made)),
            "ok");
  EXPECT_EQ(program.Ask("private " + EncodeWireText("/secret")), "ok");
  const std::string started = program.Ask("start 0");
  ASSERT_EQ(started.rfind("ok ", 0), 0u) << started;
  const auto port = static_cast<std::uint16_t>(std::stoul(started.substr(3)));

  EXPECT_EQ(testing::PostLargeBody(port, "/hello", 5), "HTTP/1.1 201 Made");
  // Nothing is scripted for this path, so it gets the default 404, yet it is logged as the second
  // request.
  EXPECT_EQ(testing::PostLargeBody(port, "/secret", 3), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(program.Ask("wait 2 10000"), "ok 1");
  EXPECT_EQ(program.Ask("count"), "ok 2");
  ASSERT_EQ(program.Ask("requests"), "ok 2 2");
  // Both record lines must be read before the next Ask, which would otherwise take one of them for
  // its answer.
  const auto first = DecodeRecordedRequest(program.ReadLine());
  const auto second = DecodeRecordedRequest(program.ReadLine());
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(first->method, "POST");
  EXPECT_EQ(first->target, "/hello");
  EXPECT_EQ(first->body, "ppppp");
  EXPECT_EQ(second->body, "");  // kept out of the log
  EXPECT_EQ(second->bodySize, 3u);

  // A stalled answer goes on once released.
  TestResponse held;
  held.body = "held back";
  // Of the nine body bytes, "held" goes out and " back" waits for the release.
  held.stallAfter = 4;
  EXPECT_EQ(program.Ask("response " + EncodeWireText("/held") + " " + EncodeTestResponse(held)),
            "ok");
  const int fd = testing::ConnectToLoopback(port);
  ASSERT_GE(fd, 0);
  const std::string get = "GET /held HTTP/1.1\r\n\r\n";
  ASSERT_EQ(::send(fd, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
  std::string received;
  // Searches all that was received, so a text split over two chunks is still found. On a timeout
  // or a closed connection it just returns, and the check on received decides.
  const auto read = [&](const std::string& until) {
    char chunk[4096];
    while (received.find(until) == std::string::npos) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 20000) != 1)
        return;
      const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
      if (got <= 0)
        return;
      received.append(chunk, static_cast<std::size_t>(got));
    }
  };
  // Waits for the stall before releasing: an answer begun after the release would be sent whole
  // and show nothing about held ones.
  read("\r\n\r\nheld");
  EXPECT_EQ(program.Ask("release"), "ok");
  read("held back");
  ::close(fd);
  EXPECT_NE(received.find("\r\n\r\nheld back"), std::string::npos) << received;

  // A refused command leaves the channel usable: the stop below still gets its ok.
  EXPECT_EQ(program.Ask("unknown"), "error");
  EXPECT_EQ(program.Ask("response =zz"), "error");
  EXPECT_EQ(program.Ask("stop"), "ok");
  program.CloseChannel();
  EXPECT_TRUE(program.Ended());
}

}  // namespace
}  // namespace orvyn::tools
