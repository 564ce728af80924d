/*
 * Lets one controller steer the publisher through text commands on a loopback port. Listen must
 * succeed before Serve, which waits for the controller, then reads a line, has Answer carry it out
 * and writes the reply, until a stop command, a lost connection or m_stopping ends it. Fault,
 * release and stop commands act; the others report on requests and patches.
 */
#include "tools/publisher/publisher_control.h"

#include <thread>

#include "platform/sockets/winsock_errors.h"
#include "tools/publisher/control_stream.h"

namespace orvyn::tools {

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;
}  // namespace

PublisherControl::~PublisherControl() {
  if (m_listener != platform::INVALID_SOCKET_HANDLE)
    m_api.Close(m_listener);
}

bool PublisherControl::Listen(std::string& error) {
  m_listener = m_api.Open(0);
  platform::SocketAddress bound;
  // The chain stops at its first failing call. A listener already opened stays in m_listener for
  // the destructor to close.
  if (m_listener == platform::INVALID_SOCKET_HANDLE ||
      m_api.Bind(m_listener, platform::SocketAddress::FromHostOrder(kLoopback, 0)) != 0 ||
      m_api.Listen(m_listener, 1) != 0 || m_api.SetNonBlocking(m_listener) != 0 ||
      m_api.GetSockName(m_listener, &bound) != 0) {
    error = "no control port (socket error " + std::to_string(platform::GetLastSocketError()) + ")";
    return false;
  }
  // Binding to port 0 lets the system choose; the real number comes from GetSockName.
  m_port = bound.PortHostOrder();
  return true;
}

bool PublisherControl::AwaitReadable(platform::SocketHandle socket,
                                     std::chrono::steady_clock::time_point deadline) {
  // Short polls with 5 ms sleeps let m_stopping end the wait, even one without a deadline.
  while (!m_stopping && std::chrono::steady_clock::now() < deadline) {
    std::vector<platform::PollRequest> poll(1);
    poll[0].handle = socket;
    poll[0].wantRead = true;
    // Any nonzero result ends the wait, a negative one included; the call that follows has to deal
    // with it.
    if (m_api.Poll(poll) != 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void PublisherControl::Serve(std::chrono::milliseconds acceptLimit) {
  if (!AwaitReadable(m_listener, std::chrono::steady_clock::now() + acceptLimit))
    return;
  const platform::SocketHandle controller = m_api.Accept(m_listener);
  if (controller == platform::INVALID_SOCKET_HANDLE)
    return;
  ControlLine stream(m_api, controller);
  bool stop = false;
  std::string line;
  // The accept limit covers just the arrival; once connected, a controller may stay silent for as
  // long as it likes.
  while (!stop && AwaitReadable(controller, std::chrono::steady_clock::time_point::max()) &&
         stream.ReadLine(line)) {
    const std::string answer = Answer(line, stream, stop);
    // An empty answer means Answer has already written its list to the stream, so no further line
    // may follow.
    if (!answer.empty() && !stream.WriteLine(answer))
      return;
  }
}

std::string PublisherControl::Answer(const std::string& line, ControlLine& stream, bool& stop) {
  const auto [word, rest] = SplitControlCommand(line);
  if (word == "fault")
    return ApplyFaultText(m_server, std::string(rest)) ? "ok" : "refused";
  if (word == "requests" && (rest == "check" || rest == "files")) {
    WriteRequests(stream, rest == "check" ? m_server.CheckRequests() : m_server.FileRequests());
    return std::string();
  }
  if (word == "count" && (rest == "check" || rest == "files")) {
    return std::to_string(rest == "check" ? m_server.CheckRequestCount()
                                          : m_server.FileRequestCount());
  }
  if (word == "release" && rest.empty()) {
    m_server.ReleaseDownloadStalls();
    return "ok";
  }
  if (word == "patches") {
    WritePatches(stream, m_server.Data().Patches());
    return std::string();
  }
  if (word == "stop") {
    // Serve tests this flag after writing the answer, so the controller still gets its "ok".
    stop = true;
    return "ok";
  }
  return "unknown";
}

}  // namespace orvyn::tools
