#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/sockets/socket_api.h"

namespace orvyn::platform {

// One datagram travelling through the simulated network.
struct SimDatagram {
  SocketAddress from;
  SocketAddress to;
  std::vector<std::uint8_t> bytes;
  std::uint32_t deliverAtMs = 0;  // NetClock tick at which it becomes readable
};

// A datagram-only network inside the process, timed by the current NetClock: every socket lives
// at 127.0.0.1, datagrams arrive after the latency, and a filter can drop or repeat them. Stream
// sockets are not offered. Install with SetSocketApi for deterministic timing tests.
class SimulatedNetwork final : public SocketApi {
 public:
  // Decides how many copies of a datagram are delivered: 0 drops it, 2 duplicates it. It may
  // also move the datagram's delivery time later, which reorders it behind others.
  using Filter = std::function<int(SimDatagram&)>;

  void SetLatencyMs(std::uint32_t ms) { m_latencyMs = ms; }
  void SetFilter(Filter filter) { m_filter = std::move(filter); }
  // Every datagram handed to SendTo, in order, whatever the filter decided.
  const std::vector<SimDatagram>& SentLog() const { return m_sent; }
  void ClearSentLog() { m_sent.clear(); }
  // Datagrams waiting (delivered or not yet) for the socket bound to the port.
  std::size_t QueuedFor(std::uint16_t port) const;

#include "platform/sockets/socket_api_overrides.inc"

 private:
  struct SimSocket {
    std::uint16_t port = 0;  // 0 until bound
    std::deque<SimDatagram> queue;
  };
  SimSocket* Find(SocketHandle h);
  int Unsupported();
  bool HasDeliverable(const SimSocket& s) const;
  void Enqueue(SimDatagram d);

  std::map<SocketHandle, SimSocket> m_sockets;
  SocketHandle m_nextHandle = 100;
  std::uint16_t m_nextEphemeral = 40000;
  std::uint32_t m_latencyMs = 0;
  Filter m_filter;
  std::vector<SimDatagram> m_sent;
};

}  // namespace orvyn::platform
