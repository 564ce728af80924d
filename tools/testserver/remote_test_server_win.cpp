// On Windows the scripted server is the host's server program (a Linux program that Wine starts),
// driven through the loopback control connection it makes back to us. Its server ends when that
// connection closes, so nothing outlives the test that started it.

#include <winsock2.h>
#include <ws2tcpip.h>
// after winsock2.h, which must come first
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/utf8_wide_win.h"
#include "testsupport/host_path.h"
#include "tools/testserver/test_server_backing.h"
#include "tools/testserver/test_server_wire.h"

namespace orvyn::tools {

namespace {

constexpr DWORD kStartLimitMs = 60000;  // a loaded machine starts programs slowly under Wine

void EnsureWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

class Socket {
 public:
  explicit Socket(SOCKET socket = INVALID_SOCKET) : m_socket(socket) {}
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket& operator=(Socket&& other) noexcept {
    Close();
    m_socket = other.m_socket;
    other.m_socket = INVALID_SOCKET;
    return *this;
  }
  SOCKET Get() const { return m_socket; }
  bool Valid() const { return m_socket != INVALID_SOCKET; }
  void Close() {
    if (m_socket != INVALID_SOCKET)
      closesocket(m_socket);
    m_socket = INVALID_SOCKET;
  }

 private:
  SOCKET m_socket;
};

class RemoteTestServer final : public TestServerBacking {
 public:
  explicit RemoteTestServer(TestServerOptions options) : m_options(std::move(options)) {}
  ~RemoteTestServer() override { Stop(); }

  bool Start(std::uint16_t port) override {
    std::lock_guard lock(m_mutex);
    if (m_running)
      return false;
    std::string answer;
    if (!Ask("start " + std::to_string(port), answer) || answer.rfind("ok ", 0) != 0)
      return false;
    m_port = static_cast<std::uint16_t>(std::strtoul(answer.c_str() + 3, nullptr, 10));
    m_running = true;
    return true;
  }

  void Stop() override {
    std::lock_guard lock(m_mutex);
    if (!m_running)
      return;
    std::string answer;
    Ask("stop", answer);
    m_running = false;
  }

  std::uint16_t Port() const override { return m_port; }

  std::string BaseUrl() const override {
    return std::string(m_options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
  }

  void SetResponse(const std::string& target, TestResponse response) override {
    Command("response " + EncodeWireText(target) + " " + EncodeTestResponse(Hosted(response)));
  }

  void SetDefaultResponse(TestResponse response) override {
    Command("default " + EncodeTestResponse(Hosted(response)));
  }

  void SetFileRoot(const std::string& root) override {
    Command("fileroot " + EncodeWireText(testsupport::HostPath(root)));
  }

  void SetRequestHandler(RequestHandler) override {
    // A handler is code of this process; the host's server cannot call it.
    std::fprintf(stderr, "the host's test server cannot call a request handler of this process\n");
    std::abort();
  }

  void KeepBodyOutOfLog(const std::string& path) override {
    Command("private " + EncodeWireText(path));
  }

  std::vector<RecordedRequest> Requests(std::uint64_t* total) const override {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> requests;
    std::string answer;
    if (!Ask("requests", answer) || answer.rfind("ok ", 0) != 0)
      return requests;
    char* end = nullptr;
    const std::uint64_t all = std::strtoull(answer.c_str() + 3, &end, 10);
    const std::size_t count = std::strtoull(end, nullptr, 10);
    if (total != nullptr)
      *total = all;
    std::string line;
    for (std::size_t i = 0; i < count && ReadLine(line); ++i) {
      if (auto request = DecodeRecordedRequest(line))
        requests.push_back(std::move(*request));
    }
    return requests;
  }

  std::uint64_t RequestCount() const override {
    std::lock_guard lock(m_mutex);
    std::string answer;
    if (!Ask("count", answer) || answer.rfind("ok ", 0) != 0)
      return 0;
    return std::strtoull(answer.c_str() + 3, nullptr, 10);
  }

  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const override {
    std::lock_guard lock(m_mutex);
    std::string answer;
    return Ask("wait " + std::to_string(count) + " " + std::to_string(timeout.count()), answer) &&
           answer == "ok 1";
  }

 private:
  // Starts the host's program and takes the control connection it makes back.
  bool Launch() const {
    EnsureWinsock();
    Socket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener.Valid())
      return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener.Get(), 1) != 0 ||
        getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return false;
    }
    std::string program = "Z:" ORVYN_TESTSERVER_PROGRAM;
    for (char& c : program) {
      if (c == '/')
        c = '\\';
    }
    std::string command =
        "\"" + program + "\" --control " + std::to_string(ntohs(address.sin_port));
    if (m_options.tls)
      command += " --tls";
    if (!m_options.certificateFile.empty())
      command += " --cert \"" + testsupport::HostPath(m_options.certificateFile) + "\"";
    if (!m_options.keyFile.empty())
      command += " --key \"" + testsupport::HostPath(m_options.keyFile) + "\"";
    command += " --max-body " + std::to_string(m_options.maxRequestBody);
    if (m_options.closeOnTooLargeBody)
      command += " --close-on-too-large";
    std::wstring wide = platform::WideFromUtf8(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
      std::fprintf(stderr, "cannot start the host's test server: %s\n", command.c_str());
      return false;
    }
    // The program's end is the control connection's: its handles are not needed.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener.Get(), &ready);
    timeval limit{static_cast<long>(kStartLimitMs / 1000), 0};
    if (select(0, &ready, nullptr, nullptr, &limit) != 1)
      return false;
    m_channel = Socket(accept(listener.Get(), nullptr, nullptr));
    return m_channel.Valid();
  }

  // Paths in an answer become the host's (a body root's files stay relative to it).
  static TestResponse Hosted(TestResponse response) {
    if (!response.bodyRoot.empty())
      response.bodyRoot = testsupport::HostPath(response.bodyRoot);
    else if (!response.bodyFile.empty())
      response.bodyFile = testsupport::HostPath(response.bodyFile);
    return response;
  }

  void Command(const std::string& line) {
    std::lock_guard lock(m_mutex);
    std::string answer;
    if (!Ask(line, answer) || answer != "ok")
      std::fprintf(stderr, "the host's test server refused: %.80s\n", line.c_str());
  }

  // With the mutex held. The program starts with the first command: answers may be scripted
  // before the server starts, as with the server itself.
  bool Ask(const std::string& line, std::string& answer) const {
    if (!m_channel.Valid() && !Launch())
      return false;
    const std::string sent = line + "\n";
    std::size_t done = 0;
    while (done < sent.size()) {
      const int put =
          send(m_channel.Get(), sent.data() + done, static_cast<int>(sent.size() - done), 0);
      if (put <= 0)
        return false;
      done += static_cast<std::size_t>(put);
    }
    return ReadLine(answer);
  }

  bool ReadLine(std::string& line) const {
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      char chunk[65536];
      const int got = recv(m_channel.Get(), chunk, sizeof(chunk), 0);
      if (got <= 0)
        return false;
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }

  TestServerOptions m_options;
  mutable std::mutex m_mutex;
  mutable Socket m_channel;
  mutable std::string m_buffer;
  std::uint16_t m_port = 0;
  bool m_running = false;
};

}  // namespace

std::unique_ptr<TestServerBacking> CreateTestServerBacking(TestServerOptions options) {
  return std::make_unique<RemoteTestServer>(std::move(options));
}

}  // namespace orvyn::tools
