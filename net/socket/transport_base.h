#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sockets/socket_address.h"

namespace orvyn::net {

class Socket;

// Callbacks receive the owning front first. The accepted callback takes ownership of the new
// front; a closed callback that answers true hands its front to the socket layer, which deletes it
// after the current pump.
using ConnectedCallback = std::function<void(Socket* front, int status)>;
using ErrorCallback = std::function<void(Socket* front, int code)>;
using AcceptedCallback = std::function<void(Socket* listener, std::unique_ptr<Socket> accepted)>;
using DataCallback = std::function<void(Socket* front, const std::uint8_t* bytes, int count)>;
using DatagramCallback = std::function<void(Socket* front, const std::uint8_t* bytes, int count,
                                            const platform::SocketAddress& from)>;
using PollCallback = std::function<void(Socket* front)>;
using ClosedCallback = std::function<bool(Socket* front)>;
using ConnectTimeoutCallback = std::function<void(Socket* front, std::int64_t elapsedSeconds)>;
using IdleTimeoutCallback = std::function<void(Socket* front)>;

inline constexpr int DEFAULT_CONNECT_TIMEOUT_SECONDS = 120;
inline constexpr int DEFAULT_IDLE_TIMEOUT_SECONDS = 1800;

// The callbacks, time-outs, counters and times that every transport begins with.
struct TransportBase {
  ConnectedCallback m_connectedCallback;
  ErrorCallback m_errorCallback;
  AcceptedCallback m_acceptedCallback;
  DataCallback m_dataCallback;
  DatagramCallback m_datagramCallback;
  PollCallback m_pollCallback;
  ClosedCallback m_closedCallback;
  ConnectTimeoutCallback m_connectTimeoutCallback;
  IdleTimeoutCallback m_idleTimeoutCallback;
  int m_connectTimeout = DEFAULT_CONNECT_TIMEOUT_SECONDS;
  int m_idleTimeout = DEFAULT_IDLE_TIMEOUT_SECONDS;  // -1 switches the idle check off
  std::uint64_t m_receiveCount = 0;
  std::uint64_t m_sendCount = 0;
  std::uint64_t m_bytesReceived = 0;
  std::uint64_t m_bytesSent = 0;
  std::uint64_t m_bytesSentTotal = 0;
  std::uint64_t m_bytesReceivedTotal = 0;
  std::uint64_t m_lastSendSize = 0;
  std::uint64_t m_lastReceiveSize = 0;
  std::int64_t m_connectStartTime = 0;
  std::int64_t m_lastReceiveTime = 0;
  std::int64_t m_lastSendTime = 0;

  void CountSend(std::int64_t now, std::uint64_t bytes) {
    m_lastSendTime = now;
    ++m_sendCount;
    m_bytesSent += bytes;
    m_bytesSentTotal += bytes;
    m_lastSendSize = bytes;
  }
  void CountReceive(std::int64_t now, std::uint64_t bytes) {
    m_lastReceiveTime = now;
    ++m_receiveCount;
    m_bytesReceived += bytes;
    m_bytesReceivedTotal += bytes;
    m_lastReceiveSize = bytes;
  }
  // The connect and idle checks shared by sockets and connections; true when one of them fired
  // (its callback, when set, has been told).
  bool CheckTimeouts(Socket* owner, std::int64_t now);
};

}  // namespace orvyn::net
