// On X11 and Wayland the text stays with the program that owns the selection, so it is handed to
// a small helper program (orvynclip) that owns the clipboard and serves it until another program
// takes the clipboard over, whether or not the program that copied still runs.
#include "platform/clipboard/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/ansi_code_page.h"
#include "platform/process/process.h"
#include "platform/system/known_folders.h"

extern char** environ;

namespace orvyn::platform {
namespace {

constexpr const char* CLIPBOARD_HELPER_NAME = "orvynclip";

// Where the helper is: beside the running program, else where the build made it.
std::string ClipboardHelperPath();

// How long the helper may take to open the display and take the clipboard, in real time (the
// suite's time scale shortens the suite's own waits, not a program's start). A machine under load
// has taken over five seconds to start it and hand the clipboard over from the one before.
constexpr int kHelperAnswerMs = 20000;

class RealTime final : public Clock, public Sleeper {
 public:
  uint32_t TickCount() const override { return static_cast<uint32_t>(MicrosecondCounter() / 1000); }
  uint64_t MicrosecondCounter() const override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  void SleepMs(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};
constexpr size_t kMaxPrintedText = 64u << 20;

class Fd {
 public:
  explicit Fd(int fd = -1) noexcept : m_fd(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      m_fd = other.m_fd;
      other.m_fd = -1;
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  void Reset() {
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

struct Helper {
  Process process;
  Fd input;
  Fd output;
};

// Starts the helper in a session of its own (so the program's end or its terminal never takes
// it along) with a socket as its standard input and a pipe as its standard output.
std::optional<Helper> StartHelper(const std::vector<std::string>& arguments) {
  int input[2];
  int output[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
    return std::nullopt;
  Fd inputParent(input[0]);
  Fd inputChild(input[1]);
  if (::pipe2(output, O_CLOEXEC) != 0)
    return std::nullopt;
  Fd outputParent(output[0]);
  Fd outputChild(output[1]);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, inputChild.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputChild.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);

  const std::string path = ClipboardHelperPath();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t id = 0;
  const int result = posix_spawn(&id, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0)
    return std::nullopt;
  Helper helper;
  helper.process = Process(id);
  helper.input = std::move(inputParent);
  helper.output = std::move(outputParent);
  return helper;
}

// Reads the helper's output until it closes, within the bound.
std::optional<std::string> ReadAnswer(int fd, size_t limit) {
  std::string answer;
  char buffer[65536];
  RealTime clock;
  const uint64_t start = clock.MicrosecondCounter();
  for (;;) {
    const uint64_t elapsedMs = (clock.MicrosecondCounter() - start) / 1000;
    if (elapsedMs >= static_cast<uint64_t>(kHelperAnswerMs))
      return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kHelperAnswerMs - static_cast<int>(elapsedMs));
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled <= 0)
      return std::nullopt;
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return answer;
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.size() > limit)
      return std::nullopt;
  }
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::string ClipboardHelperPath() {
  if (const std::optional<std::string> self = GetModuleFileName()) {
    const size_t slash = self->rfind('/');
    if (slash != std::string::npos) {
      std::string beside = self->substr(0, slash + 1) + CLIPBOARD_HELPER_NAME;
      if (::access(beside.c_str(), X_OK) == 0)
        return beside;
    }
  }
  return ORVYN_CLIPBOARD_HELPER_BUILD_PATH;
}

}  // namespace

bool SetClipboardText(std::string_view text) {
  std::optional<Helper> helper = StartHelper({});
  if (!helper)
    return false;
  const bool sent = SendAll(helper->input.Get(), text);
  helper->input.Reset();  // the end of the text
  const std::optional<std::string> answer =
      sent ? ReadAnswer(helper->output.Get(), 64) : std::nullopt;
  if (answer != "ready\n") {
    RealTime clock;
    helper->process.Kill();
    helper->process.Wait(kHelperAnswerMs, clock, clock);
    return false;
  }
  // The helper runs on; it is reaped when it ends while this program still runs.
  helper->process.Detach();
  return true;
}

bool SetClipboardText(Utf16View text) {
  std::string utf8;
  Utf16ToAnsi(text, false, utf8);
  return SetClipboardText(std::string_view(utf8));
}

std::optional<std::string> GetClipboardText() {
  std::optional<Helper> helper = StartHelper({"--print"});
  if (!helper)
    return std::nullopt;
  helper->input.Reset();
  std::optional<std::string> text = ReadAnswer(helper->output.Get(), kMaxPrintedText);
  if (!text)
    helper->process.Kill();
  RealTime clock;
  const std::optional<int> code = helper->process.Wait(kHelperAnswerMs, clock, clock);
  if (code != 0)
    return std::nullopt;
  return text;
}

}  // namespace orvyn::platform
