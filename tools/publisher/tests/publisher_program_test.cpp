// The publisher as a program: started with a data folder and faults on its command line, asked
// over loopback, stopped by SIGTERM.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/processes.h"
#include "testsupport/run_program.h"
#include "testsupport/run_program_posix.h"
#include "testsupport/temp_folder.h"
#include "tools/testserver/tests/loopback_client.h"

extern char** environ;

namespace orvyn::tools {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCheck = "/http/win32/r_game/v0";
// Must stay above the offsets the tests cut at: the range from 1000, the faults at byte 1500 and
// the slices of 2000 and 3000 bytes.
constexpr std::size_t kPatchSize = 5000;

// Byte i is (i * 7 + 3) modulo 256, so the bytes begin 3, 10, 17 and byte 1500 is 7. As 7 is odd,
// the pattern repeats only after 256 bytes: a body that starts at a wrong offset differs from the
// expected slice unless it is off by a multiple of 256.
std::string PatchBytes() {
  std::string bytes(kPatchSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// What one exchange left behind. When the connection or the send fails, the texts stay empty and
// both flags false. `reset` and `silent` are never both true, since a receive that ends the
// connection clears `silent`.
struct Answer {
  std::string head;
  std::string body;
  bool reset = false;
  bool silent = false;  // nothing more came for a while, yet the connection stayed open
  std::chrono::milliseconds elapsed{0};  // until the last byte (or the limit)
};

// One plain-http exchange with 127.0.0.1, bounded by `limit`.
Answer Ask(std::uint16_t port, const std::string& request,
           std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  Answer answer;
  const int fd = testing::ConnectToLoopback(port);
  std::string received;
  // Taken after connecting, so `elapsed` covers the sending and the waiting but not the connect.
  const auto start = Clock::now();
  // The request must go out in one call; a short or failed send skips the reading altogether.
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the whole test run.
  if (fd >= 0 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                     static_cast<ssize_t>(request.size())) {
    const auto deadline = Clock::now() + limit;
    // Assumed until a receive reports an end. Running out of `limit` leaves it true, even when a
    // full answer has arrived, because the loop reads until the peer closes and does not look at
    // Content-Length.
    answer.silent = true;
    while (Clock::now() < deadline) {
      pollfd entry{fd, POLLIN, 0};
      // The short poll brings the loop back to its deadline at least every 20 ms when nothing
      // arrives. An interrupted poll is simply tried again.
      if (::poll(&entry, 1, 20) <= 0)
        continue;
      char buffer[8192];
      const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
      // Zero is an orderly close and a negative value an error; of the errors only ECONNRESET
      // counts as a reset. errno is read at once, before another call can change it.
      if (got <= 0) {
        answer.reset = got < 0 && errno == ECONNRESET;
        answer.silent = false;
        break;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (fd >= 0)
    ::close(fd);
  answer.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // Without a blank line everything received counts as head and the body stays empty. Otherwise
  // the head ends before the four separator bytes, so its last header has no line end of its own.
  const auto end = received.find("\r\n\r\n");
  answer.head = received.substr(0, end);
  if (end != std::string::npos)
    answer.body = received.substr(end + 4);
  return answer;
}

// Finds a header by its exact spelling, case included. The leading line break keeps the name from
// matching inside another header or in the status line. "(none)" tells a missing header from an
// empty one.
std::string Header(const Answer& answer, const std::string& name) {
  const auto at = answer.head.find("\r\n" + name + ": ");
  if (at == std::string::npos)
    return "(none)";
  // Skips the two bytes of the line break, the name, and the colon with its blank: for "Location"
  // the value starts 12 bytes after the match. For the last header the search for a line end finds
  // nothing, and substr then takes the rest of the head.
  const auto start = at + name.size() + 4;
  return answer.head.substr(start, answer.head.find("\r\n", start) - start);
}

// "HTTP/1.1 " is nine characters long, so the three digits start at index 9. The head must have at
// least nine characters, as substr throws for a start past the end.
std::string StatusOf(const Answer& answer) {
  return answer.head.substr(9, 3);
}

// The program, its printed addresses, and its end.
class PublisherProgram {
 public:
  PublisherProgram(const std::string& dataFolder, const std::vector<std::string>& faults) {
    std::vector<std::string> arguments = {ORVYN_PUBLISHER_PROGRAM, "--data", dataFolder,
                                          "--files-http"};
    // Each fault gets an option of its own, so several can be given in one start.
    for (const auto& fault : faults) {
      arguments.push_back("--fault");
      arguments.push_back(fault);
    }
    // On success `m_out` is the reading end of the program's output. This object keeps it until
    // its destructor closes it.
    m_pid = testsupport::StartWithOutput(arguments, m_out);
    // "https N", "http N", "files URL", "ca FILE", printed together once it listens. A busy
    // machine may take seconds to start it: the addresses are waited for, not a short time.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Ends at the fourth line, at the end of the output or at the deadline. A program that quits
    // early therefore does not cost the full minute.
    while (m_pid > 0 && m_lines.size() < 4 && ReadLine(deadline)) {
    }
    int status = 0;
    // The order matters: four lines mean a running program. Only without them is the child asked
    // about, and one that has already ended is collected here, so its exit status is kept for Stop
    // to return.
    if (m_lines.size() >= 4) {
      m_startNote = "listening";
    } else if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      m_startNote = "ended with " + std::to_string(m_status) + " before it listened";
    } else {
      m_startNote = m_pid > 0 ? "printed no addresses within a minute" : "did not start";
    }
  }

  // Covers tests that leave early through a failed ASSERT. The output is closed after Stop because
  // Stop still reads from it.
  ~PublisherProgram() {
    Stop();
    if (m_out >= 0)
      ::close(m_out);
  }

  // The exit status after SIGTERM (bounded; a program that does not stop is killed: -1).
  int Stop() {
    // Makes a second call return the first result. It also keeps kill from getting 0 or -1, which
    // would signal the test's own process group or every process it may signal.
    if (m_pid <= 0)
      return m_status;
    ::kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    // An end by a signal gives -1, also when it was SIGTERM itself. A test that expects 0 thus
    // checks that the program handled the signal and exited on its own.
    m_status = status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
    // Everything it printed, up to its end.
    while (ReadLine(Clock::now() + std::chrono::seconds(10))) {
    }
    return m_status;
  }

  // The blank after the key is part of the match, so "http" does not pick up the "https" entry.
  // The first matching line wins, and a missing key gives an empty text.
  std::string Value(const std::string& key) const {
    for (const auto& line : m_lines) {
      if (line.rfind(key + " ", 0) == 0)
        return line.substr(key.size() + 1);
    }
    return std::string();
  }
  std::uint16_t Port(const std::string& key) const {
    std::string value = Value(key);
    value = value.substr(value.rfind(':') + 1);
    return static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 10));
  }
  const std::vector<std::string>& Lines() const { return m_lines; }
  // What it printed, and how its start went: for a test's message when it has no address.
  std::string Account() const { return ::testing::PrintToString(m_lines) + ", " + m_startNote; }
  // The process id while the program is held, and -1 once it has been collected. Anything measured
  // on the process has to be asked for before Stop.
  pid_t Pid() const { return m_pid; }

 private:
  // Moves one full line from the output to `m_lines`. Buffered text is used before more is read,
  // since one read may bring several lines or half of one. Returns false at the deadline, at the
  // end of the output or on a read error; a last piece without a line break stays in `m_pending`.
  bool ReadLine(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      if (const auto end = m_pending.find('\n'); end != std::string::npos) {
        m_lines.push_back(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
        return true;
      }
      pollfd entry{m_out, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0)
        continue;
      char buffer[1024];
      const ssize_t got = ::read(m_out, buffer, sizeof(buffer));
      if (got <= 0)
        return false;
      m_pending.append(buffer, static_cast<std::size_t>(got));
    }
    return false;
  }

  // Positive only while the child has not been collected with waitpid.
  pid_t m_pid = -1;
  // The exit status once known; -1 before that and for an end by a signal.
  int m_status = -1;
  int m_out = -1;
  std::string m_startNote;
  std::string m_pending;
  std::vector<std::string> m_lines;
};

class PublisherProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder.Write("gamever/a.patch", PatchBytes());
    // Tab-separated, with the file's path relative to the data folder. The check asks as v0, so
    // this v1 entry is what it gets offered.
    m_folder.Write("patches.list", "r_game\tv1\tgamever/a.patch\t1024\n");
  }

  // Content-Length is computed from the body, so cases can vary the body freely.
  static std::string CheckRequest(const std::string& method,
                                  const std::string& body = std::string()) {
    return method + " " + kCheck +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Hash-Check: enabled\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  testsupport::TempFolder m_folder{"orvyn-publisher-program"};
  // Declared after `m_folder` because it is initialised from it; members are built in the order of
  // declaration.
  std::string m_data = m_folder.Root();
};

TEST_F(PublisherProgramTest, ServesTheDataFolderAndStopsOnSigterm) {
  PublisherProgram program(m_data, {});
  ASSERT_NE(program.Port("http"), 0) << program.Account();
  EXPECT_NE(program.Port("https"), 0);
  EXPECT_FALSE(program.Value("ca").empty());

  const Answer check = Ask(program.Port("http"), CheckRequest("POST", "x=\n"));
  EXPECT_EQ(StatusOf(check), "200") << check.head;
  EXPECT_EQ(Header(check, "X-Patch-Module"), "ZiPatch");
  // A patch line carries the file's size followed by a tab, here "5000" and a tab.
  EXPECT_NE(check.body.find(std::to_string(kPatchSize) + "\t"), std::string::npos) << check.body;
  // Carried from the check's answer into the token request.
  const std::string uniqueId = Header(check, "X-Patch-Unique-Id");

  const std::string url = program.Value("files") + "/gamever/a.patch";
  // The body is the file's full address, and the answer must be that same address with a token
  // appended.
  const Answer token =
      Ask(program.Port("http"), "POST /gen_token HTTP/1.1\r\nX-Patch-Unique-Id: " + uniqueId +
                                    "\r\nContent-Length: " + std::to_string(url.size()) +
                                    "\r\n\r\n" + url);
  EXPECT_EQ(StatusOf(token), "200") << token.head;
  EXPECT_EQ(token.body.rfind(url + "?token=", 0), 0u) << token.body;

  // An open range from byte 1000 leaves 4000 of the 5000 bytes.
  const Answer file =
      Ask(program.Port("files"), "GET /gamever/a.patch HTTP/1.1\r\nRange: bytes=1000-\r\n\r\n");
  EXPECT_EQ(StatusOf(file), "206");
  EXPECT_EQ(file.body, PatchBytes().substr(1000));

  EXPECT_EQ(program.Stop(), 0);
  // Every request is listed, the last ones too.
  const auto& lines = program.Lines();
  EXPECT_EQ(lines.back(), "GET /gamever/a.patch") << ::testing::PrintToString(lines);
}

TEST_F(PublisherProgramTest, TheGameCheckAddsThePatchesOfEachExpansionItNames) {
  std::filesystem::create_directories(m_data + "/ex1");
  // The unnamed stream is closed at the end of its statement, so the file is complete before the
  // program starts.
  std::ofstream(m_data + "/ex1/b.patch", std::ios::binary) << PatchBytes().substr(0, 3000);
  std::ofstream(m_data + "/ex1/c.patch", std::ios::binary) << PatchBytes().substr(0, 2000);
  // Replaces the list that SetUp wrote, hence the game's own entry is repeated.
  std::ofstream(m_data + "/patches.list")
      << "r_game\tv1\tgamever/a.patch\t1024\nex1\tx1\tex1/b.patch\t1024\n"
         "ex1\tx2\tex1/c.patch\t1024\n";
  PublisherProgram program(m_data, {});
  ASSERT_NE(program.Port("http"), 0) << program.Account();
  // After the first line each body names an expansion and its version, separated by a tab. At x0
  // both ex1 patches are due, at x1 only the second, at x2 none. An expansion that is not in the
  // list adds nothing, and neither does a line with a blank in place of the tab.
  const struct {
    const char* body;
    std::vector<std::string> patches;
  } cases[] = {
      {"x=\n", {"gamever/a.patch"}},
      {"x=\nex1\tx0\n", {"gamever/a.patch", "ex1/b.patch", "ex1/c.patch"}},
      {"x=\nex1\tx1\n", {"gamever/a.patch", "ex1/c.patch"}},
      {"x=\nex1\tx2\nex2\tx0\n", {"gamever/a.patch"}},
      {"x=\nex1 x0\n\n", {"gamever/a.patch"}},
  };
  for (const auto& c : cases) {
    const Answer check = Ask(program.Port("http"), CheckRequest("POST", c.body));
    EXPECT_EQ(StatusOf(check), "200") << check.head;
    // Each patch line ends in its address below the files server.
    std::vector<std::string> urls;
    const std::string base = program.Value("files") + "/";
    // Collects every address in the order of the answer. The comparison below therefore checks the
    // order too: the game's patches first, then the expansion's.
    for (std::size_t at = check.body.find(base); at != std::string::npos;
         at = check.body.find(base, at + 1)) {
      const std::size_t start = at + base.size();
      urls.push_back(check.body.substr(start, check.body.find("\r\n", start) - start));
    }
    EXPECT_EQ(urls, c.patches) << c.body;
  }
  EXPECT_EQ(program.Stop(), 0);
}

TEST_F(PublisherProgramTest, EveryFaultFromTheCommandLine) {
  using Check = std::function<void(const Answer&)>;
  const std::string patch = PatchBytes();
  // Builds a check that looks at the status alone. It copies the pointer, which stays valid
  // because the codes are string literals.
  const auto status = [](const char* code) {
    return [code](const Answer& a) { EXPECT_EQ(StatusOf(a), code) << a.head; };
  };
  struct Case {
    std::string fault;
    std::string target;  // "check", "token" or the file's path
    Check expect;
  };
  const std::vector<Case> cases = {
      {"check:400", "check", status("400")},
      {"check:404", "check", status("404")},
      {"check:410", "check", status("410")},
      {"check:500", "check",
       [&](const Answer& a) {
         EXPECT_EQ(StatusOf(a), "500");
         EXPECT_EQ(Header(a, "X-Patch-Error-Code"), "1234");
       }},
      {"check:503", "check",
       [&](const Answer& a) {
         EXPECT_EQ(StatusOf(a), "503");
         EXPECT_EQ(Header(a, "X-Patch-Error-Code"), "1234");
         EXPECT_EQ(Header(a, "X-Patch-Error-Name"), "ZUL Exception");
       }},
      {"check:302", "check",
       [&](const Answer& a) {
         EXPECT_EQ(StatusOf(a), "302");
         EXPECT_NE(Header(a, "Location"), "(none)");
       }},
      {"check:quoted", "check",
       [&](const Answer& a) {
         EXPECT_NE(Header(a, "Content-Type").find("boundary=\""), std::string::npos);
       }},
      {"check:type", "check",
       [&](const Answer& a) { EXPECT_EQ(Header(a, "Content-Type"), "text/plain"); }},
      {"token:502", "token", status("502")},
      {"token:delay@300", "token",
       [&](const Answer& a) {
         EXPECT_EQ(StatusOf(a), "200");
         EXPECT_GE(a.elapsed, std::chrono::milliseconds(300));
       }},
      {"token:crlf", "token",
       [&](const Answer& a) { EXPECT_EQ(a.body.substr(a.body.size() - 2), "\r\n"); }},
      {"token:reset", "token",
       [&](const Answer& a) {
         // The connection has to break before any byte of a body came.
         EXPECT_TRUE(a.reset);
         EXPECT_EQ(a.body, "");
       }},
      {"gamever/a.patch:length", "gamever/a.patch",
       [&](const Answer& a) {
         // The head promises 5001 bytes for a file of 5000.
         EXPECT_EQ(Header(a, "Content-Length"), std::to_string(kPatchSize + 1));
       }},
      {"gamever/a.patch:corrupt@1500", "gamever/a.patch",
       [&](const Answer& a) {
         // Guards the index below. A failed ASSERT here leaves only this lambda, so the program is
         // still stopped and the next case still runs.
         ASSERT_EQ(a.body.size(), patch.size());
         EXPECT_NE(a.body[1500], patch[1500]);
         EXPECT_EQ(a.body.substr(0, 1500), patch.substr(0, 1500));
       }},
      {"gamever/a.patch:stall@1500", "gamever/a.patch",
       [&](const Answer& a) {
         // Exactly the first 1500 bytes arrive and the connection then stays open until the time
         // limit.
         EXPECT_TRUE(a.silent);
         EXPECT_EQ(a.body, patch.substr(0, 1500));
       }},
      {"gamever/a.patch:reset@1500", "gamever/a.patch",
       [&](const Answer& a) {
         EXPECT_TRUE(a.reset);
         // Only an upper bound: a reset can discard bytes that arrived but were not yet read.
         EXPECT_LE(a.body.size(), 1500u);
       }},
      {"gamever/a.patch:416", "gamever/a.patch", status("416")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A new program for each case, so that no fault carries over into the next.
    PublisherProgram program(m_data, {c.fault});
    ASSERT_NE(program.Port("http"), 0) << program.Account();
    if (c.target == "check") {
      c.expect(Ask(program.Port("http"), CheckRequest("POST", "x=\n")));
    } else if (c.target == "token") {
      // A token request needs the id of an earlier check, which the token faults leave working.
      const std::string uniqueId =
          Header(Ask(program.Port("http"), CheckRequest("POST", "x=\n")), "X-Patch-Unique-Id");
      const std::string url = program.Value("files") + "/gamever/a.patch";
      c.expect(Ask(program.Port("http"),
                   "POST /gen_token HTTP/1.1\r\nX-Patch-Unique-Id: " + uniqueId +
                       "\r\nContent-Length: " + std::to_string(url.size()) + "\r\n\r\n" + url));
    } else {
      // A shorter limit than usual, since a stalled file uses all of it. These are milliseconds
      // and have nothing to do with the byte offset 1500 in the faults.
      c.expect(Ask(program.Port("files"), "GET /" + c.target + " HTTP/1.1\r\n\r\n",
                   std::chrono::milliseconds(1500)));
    }
    EXPECT_EQ(program.Stop(), 0);
  }
  // A fault the program does not know stops it before it serves.
  PublisherProgram refused(m_data, {"gamever/a.patch:melt"});
  // The constructor may already have collected the ended program; Stop then hands back the stored
  // status without sending a signal.
  EXPECT_EQ(refused.Stop(), 2);
}

TEST_F(PublisherProgramTest, LargeBodiesAreRefusedWithoutBeingHeld) {
  PublisherProgram program(m_data, {});
  ASSERT_NE(program.Port("http"), 0) << program.Account();
  // 62,914,560 bytes. Two such bodies held at the same time would already pass the 64 MiB bound
  // below.
  constexpr std::uint64_t kBody = 60ull << 20;
  for (const char* target : {kCheck, "/gen_token"}) {
    for (const std::string& status :
         testing::PostLargeBodies(program.Port("http"), target, 4, kBody))
      EXPECT_EQ(status, "HTTP/1.1 413 Payload Too Large") << target;
  }
  // The program itself needs a few MiB; the bodies held whole would be hundreds.
  const uint64_t peakKiB = testsupport::PeakResidentKiB(program.Pid());
  EXPECT_LT(peakKiB, 64u * 1024);
  RecordProperty("peak_resident_kib", static_cast<int>(peakKiB));
  // An ordinary check must still be answered after the refusals.
  EXPECT_EQ(StatusOf(Ask(program.Port("http"), CheckRequest("POST", "x=\n"))), "200");
  EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
}  // namespace orvyn::tools
