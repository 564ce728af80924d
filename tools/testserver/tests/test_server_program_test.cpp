// The server as a program: what large posts cost it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "testsupport/processes.h"
#include "testsupport/wait_until.h"
#include "tools/testserver/tests/large_posts.h"

extern char** environ;

namespace orvyn::tools {
namespace {

// The program started with its output on a pipe; it prints its address first. Stopped (and
// reaped) with the object.
class ServerProgram {
 public:
  ServerProgram() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(ORVYN_TESTSERVER_PROGRAM), nullptr};
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv, environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    testsupport::WaitUntil(
        [&] {
          pollfd entry{out[0], POLLIN, 0};
          char c = 0;
          while (::poll(&entry, 1, 0) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
          return c == '\n';
        },
        std::chrono::seconds(10));
    ::close(out[0]);
    m_port = static_cast<std::uint16_t>(
        std::strtoul(line.substr(line.rfind(':') + 1).c_str(), nullptr, 10));
  }
  ~ServerProgram() {
    if (m_pid <= 0)
      return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    if (!testsupport::WaitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; })) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
    }
  }
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  pid_t Pid() const { return m_pid; }
  std::uint16_t Port() const { return m_port; }

 private:
  pid_t m_pid = -1;
  std::uint16_t m_port = 0;
};

TEST(TestServerProgram, LargeBodiesAreRefusedWithoutBeingHeld) {
  ServerProgram server;
  ASSERT_GT(server.Pid(), 0);
  ASSERT_NE(server.Port(), 0);
  constexpr std::uint64_t kBody = 60ull << 20;
  for (const std::string& status : testing::PostLargeBodies(server.Port(), "/upload", 8, kBody))
    EXPECT_EQ(status, "HTTP/1.1 413 Payload Too Large");
  // The program itself needs a few MiB; eight bodies held whole would be 480 MiB.
  const uint64_t peakKiB = testsupport::PeakResidentKiB(server.Pid());
  EXPECT_LT(peakKiB, 64u * 1024);
  RecordProperty("peak_resident_kib", static_cast<int>(peakKiB));
}

}  // namespace
}  // namespace orvyn::tools
