/*
 * Runs the publisher program as a child process and turns method calls into lines on its control
 * connection. Start builds the command line, reads the program's output until the control port is
 * known and then connects. Afterwards one-line answers come through Ask, and lists through
 * WriteLine followed by a reader. They share one connection without a lock, so calls must come one
 * at a time. Without a connection the setters return false and the queries give empty lists or 0.
 */
#include "tools/publisher/publisher_process.h"

#include <optional>
#include <utility>

#include "platform/sockets/winsock_errors.h"
#include "testsupport/host_path.h"
#include "tools/publisher/control_stream.h"

namespace orvyn::tools {

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kAnswerLimitMs = 60'000;

// Gives 0 for text that is no number and for anything above 65535. Start reads a control port of 0
// as "not known yet".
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

bool PublisherProcess::Start(std::string& error, std::chrono::seconds limit) {
  // The folders go through HostPath because the program may name files differently from this
  // process, as a Linux program started under Wine does.
  std::vector<std::string> argv = {m_options.program, "--data",
                                   testsupport::HostPath(m_options.dataFolder), "--control"};
  // The account, pause and licence options count only with a site folder; without one they are not
  // passed on.
  if (m_options.siteFolder.empty()) {
    argv.push_back("--no-site");
  } else {
    argv.insert(argv.end(), {"--site", testsupport::HostPath(m_options.siteFolder)});
    if (!m_options.autoAccount.empty()) {
      argv.insert(argv.end(), {"--auto-act", m_options.autoAccount, "--auto-act-pause",
                               std::to_string(m_options.autoPauseMs)});
      if (m_options.autoDeclinesLicences)
        argv.push_back("--auto-decline-licences");
    }
  }
  if (!m_options.bootProgramsFolder.empty()) {
    argv.insert(argv.end(), {"--boot-programs", testsupport::HostPath(m_options.bootProgramsFolder),
                             "--boot-version", m_options.bootVersion});
  }
  m_program = std::make_unique<testsupport::StartedProgram>(argv);
  if (!m_program->Started()) {
    error = "cannot start " + m_options.program;
    return false;
  }
  // Its first lines name its ports; the control port comes last.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The control line ends the loop, so whatever the program prints after it is not read here. A
  // control value that is no port leaves 0, and the loop goes on until the time is up.
  while (m_controlPort == 0) {
    // The time left is worked out anew for each line, so the limit covers the whole start and not
    // each line.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const auto line = left.count() > 0 ? m_program->ReadLine(left) : std::nullopt;
    // Reached when the time is up and when no line came; the reason then carries the program's
    // output.
    if (!line) {
      error = m_options.program + " did not come up: " + m_program->TakeOutput();
      return false;
    }
    // "http 8080" gives the key "http" and the value "8080". A line without a space is all key and
    // has an empty value.
    const auto space = line->find(' ');
    const std::string key = line->substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : line->substr(space + 1);
    if (key == "https")
      m_httpsPort = PortOf(value);
    else if (key == "http")
      m_httpPort = PortOf(value);
    else if (key == "files")
      m_filesBaseUrl = value;
    else if (key == "control")
      m_controlPort = PortOf(value);
  }
  const platform::SocketHandle socket = m_api.Open(0);
  if (socket == platform::INVALID_SOCKET_HANDLE)
    return false;
  m_control = std::make_unique<ControlLine>(m_api, socket);
  if (m_api.Connect(socket, platform::SocketAddress::FromHostOrder(kLoopback, m_controlPort)) !=
          0 ||
      m_api.SetOption(socket, platform::SocketOption::ReceiveTimeoutMs, kAnswerLimitMs) != 0) {
    error =
        "no control channel (socket error " + std::to_string(platform::GetLastSocketError()) + ")";
    // Without the channel object later calls report failure at once, and Stop skips the "stop"
    // line.
    m_control.reset();
    return false;
  }
  return true;
}

void PublisherProcess::Stop() {
  // The channel is closed before the wait: the program also ends when its controller goes away, so
  // it need not have understood "stop". A second call finds both pointers empty and does nothing.
  if (m_control) {
    Ask("stop");
    m_control.reset();
  }
  if (m_program) {
    m_program->Wait(std::chrono::seconds(10));
    m_program.reset();
  }
}

// An empty answer stands for no channel as well as for a failed exchange. The callers compare with
// "ok" or parse a number, so neither passes for success.
std::string PublisherProcess::Ask(const std::string& line) {
  if (!m_control)
    return std::string();
  return m_control->Ask(line).value_or(std::string());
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
  // The channel has words for these two endings only; another suffix is refused before anything is
  // sent.
  if (suffix != "" && suffix != "\r\n")
    return false;
  return Fault(suffix.empty() ? "token:plain" : "token:crlf");
}

bool PublisherProcess::SetTokenDelay(std::chrono::milliseconds delay) {
  // 250 ms is sent as "token:delay@250".
  return Fault("token:delay@" + std::to_string(delay.count()));
}

bool PublisherProcess::SetTokenReset(bool reset) {
  return Fault(reset ? "token:reset" : "token:noreset");
}

bool PublisherProcess::SetDownloadFault(const std::string& relativePath, DownloadFault fault,
                                        std::uint64_t offset) {
  return Fault(DownloadFaultText(relativePath, fault, offset));
}

bool PublisherProcess::ReleaseDownloadStalls() {
  return Ask("release") == "ok";
}

std::vector<RecordedRequest> PublisherProcess::CheckRequests() {
  std::vector<RecordedRequest> requests;
  // The answer holds many records, so it is read by ReadRequests and not as the single line of
  // Ask. If the line cannot be written, the list stays empty.
  if (m_control && m_control->WriteLine("requests check"))
    ReadRequests(*m_control, requests);
  return requests;
}

std::vector<RecordedRequest> PublisherProcess::FileRequests() {
  std::vector<RecordedRequest> requests;
  if (m_control && m_control->WriteLine("requests files"))
    ReadRequests(*m_control, requests);
  return requests;
}

std::uint64_t PublisherProcess::CheckRequestCount() {
  // 0 can mean that no request came or that no valid answer did.
  return ParseFaultNumber(Ask("count check")).value_or(0);
}

std::uint64_t PublisherProcess::FileRequestCount() {
  return ParseFaultNumber(Ask("count files")).value_or(0);
}

std::vector<PublishedPatch> PublisherProcess::Patches() {
  std::vector<PublishedPatch> patches;
  if (m_control && m_control->WriteLine("patches"))
    ReadPatches(*m_control, patches);
  return patches;
}

}  // namespace orvyn::tools
