// On Windows the scripted server is the host's server program (a Linux program that Wine starts),
// driven through the loopback control connection it makes back to us. Its server ends when that
// connection closes, so nothing outlives the test that started it.

#include <winsock2.h>
#include <ws2tcpip.h>
// after winsock2.h, which must come first
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/utf8_wide_win.h"
#include "platform/sockets/system_socket_api.h"
#include "testsupport/host_path.h"
#include "tools/controlline/control_line.h"
#include "tools/testserver/test_server_backing.h"
#include "tools/testserver/test_server_wire.h"

namespace orvyn::tools {

namespace {

constexpr DWORD kStartLimitMs = 60000;  // a loaded machine starts programs slowly under Wine
constexpr std::uint32_t kLoopback = 0x7F000001;

// The listener the program's control connection comes to.
class Listener {
 public:
  explicit Listener(platform::SocketApi& api) : m_api(api), m_socket(api.Open(0)) {}
  ~Listener() {
    if (Valid())
      m_api.Close(m_socket);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  platform::SocketHandle Get() const { return m_socket; }
  bool Valid() const { return m_socket != platform::INVALID_SOCKET_HANDLE; }

 private:
  platform::SocketApi& m_api;
  platform::SocketHandle m_socket;
};

class RemoteTestServer final : public TestServerBacking {
 public:
  explicit RemoteTestServer(TestServerOptions options) : m_options(std::move(options)) {}
  ~RemoteTestServer() override { Stop(); }

  bool Start(std::uint16_t port) override {
    std::lock_guard lock(m_mutex);
    if (m_running)
      return false;
    const auto answer = Ask("start " + std::to_string(port));
    if (!answer || answer->rfind("ok ", 0) != 0)
      return false;
    m_port = static_cast<std::uint16_t>(std::strtoul(answer->c_str() + 3, nullptr, 10));
    m_running = true;
    return true;
  }

  void Stop() override {
    std::lock_guard lock(m_mutex);
    if (!m_running)
      return;
    Ask("stop");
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

  void ReleaseStalls() override { Command("release"); }

  std::vector<RecordedRequest> Requests(std::uint64_t* total) const override {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedRequest> requests;
    const auto answer = Ask("requests");
    if (!answer || answer->rfind("ok ", 0) != 0)
      return requests;
    char* end = nullptr;
    const std::uint64_t all = std::strtoull(answer->c_str() + 3, &end, 10);
    const std::size_t count = std::strtoull(end, nullptr, 10);
    if (total != nullptr)
      *total = all;
    std::vector<std::string> lines;
    m_channel->ReadRecordLines(count, lines);
    for (const std::string& line : lines) {
      if (auto request = DecodeRecordedRequest(line))
        requests.push_back(std::move(*request));
    }
    return requests;
  }

  std::uint64_t RequestCount() const override {
    std::lock_guard lock(m_mutex);
    const auto answer = Ask("count");
    if (!answer || answer->rfind("ok ", 0) != 0)
      return 0;
    return std::strtoull(answer->c_str() + 3, nullptr, 10);
  }

  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const override {
    std::lock_guard lock(m_mutex);
    return Ask("wait " + std::to_string(count) + " " + std::to_string(timeout.count())) == "ok 1";
  }

 private:
  // Starts the host's program and takes the control connection it makes back.
  bool Launch() const {
    Listener listener(m_api);
    platform::SocketAddress address;
    if (!listener.Valid() ||
        m_api.Bind(listener.Get(), platform::SocketAddress::FromHostOrder(kLoopback, 0)) != 0 ||
        m_api.Listen(listener.Get(), 1) != 0 || m_api.GetSockName(listener.Get(), &address) != 0) {
      return false;
    }
    std::string program = "Z:" ORVYN_TESTSERVER_PROGRAM;
    for (char& c : program) {
      if (c == '/')
        c = '\\';
    }
    std::string command =
        "\"" + program + "\" --control " + std::to_string(address.PortHostOrder());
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
    FD_SET(static_cast<SOCKET>(listener.Get()), &ready);
    timeval limit{static_cast<long>(kStartLimitMs / 1000), 0};
    if (select(0, &ready, nullptr, nullptr, &limit) != 1)
      return false;
    const platform::SocketHandle channel = m_api.Accept(listener.Get());
    if (channel == platform::INVALID_SOCKET_HANDLE)
      return false;
    m_channel = std::make_unique<ControlLine>(m_api, channel);
    return true;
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
    if (Ask(line) != "ok")
      std::fprintf(stderr, "the host's test server refused: %.80s\n", line.c_str());
  }

  // With the mutex held. The program starts with the first command: answers may be scripted
  // before the server starts, as with the server itself.
  std::optional<std::string> Ask(const std::string& line) const {
    if (!m_channel && !Launch())
      return std::nullopt;
    return m_channel->Ask(line);
  }

  TestServerOptions m_options;
  mutable std::mutex m_mutex;
  mutable platform::SystemSocketApi m_api;
  mutable std::unique_ptr<ControlLine> m_channel;
  std::uint16_t m_port = 0;
  bool m_running = false;
};

}  // namespace

std::unique_ptr<TestServerBacking> CreateTestServerBacking(TestServerOptions options) {
  return std::make_unique<RemoteTestServer>(std::move(options));
}

}  // namespace orvyn::tools
