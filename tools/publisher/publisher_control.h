#pragma once
// The publisher program's control channel, for a test that runs the program as a process (also
// from a Windows test under Wine, which can start it but neither wait for it nor end it): on a
// loopback port, one controller switches faults, reads what the servers logged and the published
// patches, and ends the program, which also ends when the controller goes away.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/sockets/system_socket_api.h"
#include "tools/publisher/publisher_server.h"

namespace orvyn::tools {

class ControlLine;

class PublisherControl {
 public:
  explicit PublisherControl(PublisherServer& server) : m_server(server) {}
  ~PublisherControl();
  PublisherControl(const PublisherControl&) = delete;
  PublisherControl& operator=(const PublisherControl&) = delete;

  // Listens on 127.0.0.1 at an ephemeral port; false with a reason.
  bool Listen(std::string& error);
  std::uint16_t Port() const { return m_port; }
  // Waits at most `acceptLimit` for the controller, then serves it until it says "stop" or goes
  // away. Its lines: "fault <text>" (the --fault forms), "requests check|files",
  // "count check|files", "patches", "release" (stalled downloads go on), "stop".
  void Serve(std::chrono::milliseconds acceptLimit);
  // Makes Serve return soon, from any thread (the program stopped by a signal).
  void Stop() { m_stopping = true; }

 private:
  // Waits until the socket has something to read or Stop was called; false for the latter.
  bool AwaitReadable(platform::SocketHandle socket, std::chrono::steady_clock::time_point deadline);
  std::string Answer(const std::string& line, ControlLine& stream, bool& stop);

  PublisherServer& m_server;
  platform::SystemSocketApi m_api;
  platform::SocketHandle m_listener = platform::INVALID_SOCKET_HANDLE;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
};

}  // namespace orvyn::tools
