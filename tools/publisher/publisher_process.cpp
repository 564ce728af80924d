#include "tools/publisher/publisher_process.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "platform/sockets/winsock_errors.h"
#include "testsupport/utf8_path.h"
#include "tools/publisher/control_stream.h"

namespace orvyn::tools {

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kAnswerLimitMs = 60'000;
constexpr const char* kReadyFile = "publisher.ready";

std::uint16_t PortOf(const std::string& text) {
  const auto number = ParseFaultNumber(text);
  return number && *number < 65536 ? static_cast<std::uint16_t>(*number) : 0;
}
}  // namespace

PublisherProcess::PublisherProcess(PublisherProcessOptions options)
    : m_options(std::move(options)) {}

PublisherProcess::~PublisherProcess() {
  Stop();
}

bool PublisherProcess::ReadReadyFile(const std::string& path) {
  std::ifstream in(testsupport::Utf8Path(path), std::ios::binary);
  if (!in)
    return false;
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos)
      continue;
    const std::string key = line.substr(0, space);
    const std::string value = line.substr(space + 1);
    if (key == "https")
      m_httpsPort = PortOf(value);
    else if (key == "http")
      m_httpPort = PortOf(value);
    else if (key == "files")
      m_filesBaseUrl = value;
    else if (key == "ca")
      m_caFile = publisher_launch::FromHostPath(value);
    else if (key == "control")
      m_controlPort = PortOf(value);
  }
  return m_httpsPort != 0 && m_controlPort != 0;
}

bool PublisherProcess::Start(std::string& error, std::chrono::seconds limit) {
  const std::string ready = m_options.dataFolder + "/" + kReadyFile;
  std::error_code ignored;
  std::filesystem::remove(testsupport::Utf8Path(ready), ignored);
  std::vector<std::string> argv = {
      m_options.program, "--data",    publisher_launch::ToHostPath(m_options.dataFolder),
      "--no-site",       "--control", publisher_launch::ToHostPath(ready)};
  if (!m_options.bootProgramsFolder.empty()) {
    argv.insert(argv.end(),
                {"--boot-programs", publisher_launch::ToHostPath(m_options.bootProgramsFolder),
                 "--boot-version", m_options.bootVersion});
  }
  m_process = publisher_launch::Start(argv);
  if (m_process < 0) {
    error = "cannot start " + m_options.program;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ReadReadyFile(ready)) {
    if (std::chrono::steady_clock::now() > deadline) {
      error = m_options.program + " did not come up";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const platform::SocketHandle socket = m_api.Open(0);
  if (socket == platform::INVALID_SOCKET_HANDLE)
    return false;
  m_control = std::make_unique<ControlStream>(m_api, socket);
  if (m_api.Connect(socket, platform::SocketAddress::FromHostOrder(kLoopback, m_controlPort)) !=
          0 ||
      m_api.SetOption(socket, platform::SocketOption::ReceiveTimeoutMs, kAnswerLimitMs) != 0) {
    error =
        "no control channel (socket error " + std::to_string(platform::GetLastSocketError()) + ")";
    m_control.reset();
    return false;
  }
  return true;
}

void PublisherProcess::Stop() {
  if (m_control) {
    Ask("stop");
    m_control.reset();
  }
  if (m_process >= 0) {
    publisher_launch::Finish(m_process, std::chrono::seconds(10));
    m_process = -1;
  }
}

std::string PublisherProcess::Ask(const std::string& line) {
  std::string answer;
  if (!m_control || !m_control->Write(line + "\n") || !m_control->ReadLine(answer))
    return std::string();
  return answer;
}

bool PublisherProcess::Fault(const std::string& text) {
  return Ask("fault " + text) == "ok";
}

bool PublisherProcess::SetCheckFault(CheckFault fault) {
  return Fault(CheckFaultText(fault));
}

bool PublisherProcess::SetTokenStatus(int status) {
  return Fault("token:" + std::to_string(status));
}

bool PublisherProcess::SetTokenAnswerSuffix(const std::string& suffix) {
  if (suffix != "" && suffix != "\r\n")
    return false;
  return Fault(suffix.empty() ? "token:plain" : "token:crlf");
}

bool PublisherProcess::SetTokenDelay(std::chrono::milliseconds delay) {
  return Fault("token:delay@" + std::to_string(delay.count()));
}

bool PublisherProcess::SetTokenReset(bool reset) {
  return Fault(reset ? "token:reset" : "token:noreset");
}

bool PublisherProcess::SetDownloadFault(const std::string& relativePath, DownloadFault fault,
                                        std::uint64_t offset) {
  return Fault(DownloadFaultText(relativePath, fault, offset));
}

std::vector<RecordedRequest> PublisherProcess::CheckRequests() {
  std::vector<RecordedRequest> requests;
  if (m_control && m_control->Write("requests check\n"))
    m_control->ReadRequests(requests);
  return requests;
}

std::vector<RecordedRequest> PublisherProcess::FileRequests() {
  std::vector<RecordedRequest> requests;
  if (m_control && m_control->Write("requests files\n"))
    m_control->ReadRequests(requests);
  return requests;
}

std::uint64_t PublisherProcess::CheckRequestCount() {
  return ParseFaultNumber(Ask("count check")).value_or(0);
}

std::uint64_t PublisherProcess::FileRequestCount() {
  return ParseFaultNumber(Ask("count files")).value_or(0);
}

std::vector<PublishedPatch> PublisherProcess::Patches() {
  std::vector<PublishedPatch> patches;
  if (m_control && m_control->Write("patches\n"))
    m_control->ReadPatches(patches);
  return patches;
}

}  // namespace orvyn::tools
