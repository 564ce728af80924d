// The server as a program: what large posts cost it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "testsupport/processes.h"
#include "testsupport/run_program.h"
#include "testsupport/run_program_posix.h"
#include "testsupport/wait_until.h"
#include "tools/testserver/tests/loopback_client.h"

namespace orvyn::tools {
namespace {

// The program started with its output on a pipe; it prints its address first. Stopped (and
// reaped) with the object.
class ServerProgram {
 public:
  ServerProgram() {
    m_pid = testsupport::StartWithOutput({ORVYN_TESTSERVER_PROGRAM}, m_output);
    if (m_pid < 0)
      return;
    std::string line;
    testsupport::WaitUntil(
        [&] {
          pollfd entry{m_output, POLLIN, 0};
          char c = 0;
          while (::poll(&entry, 1, 0) > 0 && ::read(m_output, &c, 1) == 1 && c != '\n')
            line += c;
          return c == '\n';
        },
        std::chrono::seconds(10));
    m_port = static_cast<std::uint16_t>(
        std::strtoul(line.substr(line.rfind(':') + 1).c_str(), nullptr, 10));
  }
  ~ServerProgram() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      int status = 0;
      if (!testsupport::WaitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; })) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
      }
    }
    // Open until it has ended: it prints every request.
    if (m_output >= 0)
      ::close(m_output);
  }
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

  pid_t Pid() const { return m_pid; }
  std::uint16_t Port() const { return m_port; }

 private:
  pid_t m_pid = -1;
  int m_output = -1;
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
