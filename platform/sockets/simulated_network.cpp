/*
 * Delivers datagrams between in-process sockets without touching the system's network. SendTo logs
 * a datagram, lets the filter choose the number of copies and the delivery tick, and queues the
 * copies at the socket that holds the destination port. Poll and ReceiveFrom look at the head of a
 * queue and treat it as arrived once the current clock reaches its tick. Destinations are matched
 * by port alone, and the stream calls fail as unsupported.
 */
#include "platform/sockets/simulated_network.h"

#include <algorithm>
#include <cstring>

#include "platform/sockets/net_clock.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::platform {

namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;

// Tick comparison that survives the 32-bit wrap.
bool TickReached(std::uint32_t now, std::uint32_t at) {
  // Unsigned subtraction wraps, and the sign of the result gives the order: now 5 and at
  // 0xFFFFFFFB differ by 10, so the tick is reached. This holds while the two lie less than 2^31
  // ms apart.
  return static_cast<std::int32_t>(now - at) >= 0;
}
}  // namespace

// Sets the not-a-socket error itself, so callers only return their own failure value. The pointer
// stays good until that socket is closed, since map entries do not move.
SimulatedNetwork::SimSocket* SimulatedNetwork::Find(SocketHandle h) {
  auto it = m_sockets.find(h);
  if (it == m_sockets.end()) {
    SetLastSocketError(WSAENOTSOCK);
    return nullptr;
  }
  return &it->second;
}

int SimulatedNetwork::Unsupported() {
  SetLastSocketError(WSAEOPNOTSUPP);
  return -1;
}

std::size_t SimulatedNetwork::QueuedFor(std::uint16_t port) const {
  for (const auto& [h, s] : m_sockets) {
    if (s.port == port)
      return s.queue.size();
  }
  return 0;
}

SocketHandle SimulatedNetwork::Open(int type) {
  if (type == 0) {
    SetLastSocketError(WSAEPROTONOSUPPORT);
    return INVALID_SOCKET_HANDLE;
  }
  SocketHandle h = m_nextHandle++;
  m_sockets[h] = SimSocket{};
  return h;
}

int SimulatedNetwork::Close(SocketHandle h) {
  if (Find(h) == nullptr)
    return -1;
  m_sockets.erase(h);
  return 0;
}

int SimulatedNetwork::SetNonBlocking(SocketHandle h) {
  return Find(h) != nullptr ? 0 : -1;
}

int SimulatedNetwork::Bind(SocketHandle h, const SocketAddress& a) {
  SimSocket* s = Find(h);
  if (s == nullptr)
    return -1;
  // A socket takes its port once, from Bind or from its first send; a later Bind is refused.
  if (s->port != 0) {
    SetLastSocketError(WSAEINVAL);
    return -1;
  }
  std::uint16_t port = a.PortHostOrder();
  if (port == 0) {
    port = m_nextEphemeral++;
  } else {
    // This socket still has port 0 here, so the scan cannot match it against itself.
    for (const auto& [other, os] : m_sockets) {
      if (os.port == port) {
        SetLastSocketError(WSAEADDRINUSE);
        return -1;
      }
    }
  }
  s->port = port;
  return 0;
}

int SimulatedNetwork::Listen(SocketHandle, int) {
  return Unsupported();
}
SocketHandle SimulatedNetwork::Accept(SocketHandle) {
  Unsupported();
  return INVALID_SOCKET_HANDLE;
}
int SimulatedNetwork::Connect(SocketHandle, const SocketAddress&) {
  return Unsupported();
}
long SimulatedNetwork::Send(SocketHandle, const void*, std::size_t) {
  return Unsupported();
}
long SimulatedNetwork::Receive(SocketHandle, void*, std::size_t) {
  return Unsupported();
}

// Puts one copy into the receiver's queue, which is kept sorted by delivery tick. If no socket
// holds the destination port, the datagram vanishes without an error.
void SimulatedNetwork::Enqueue(SimDatagram d) {
  for (auto& [h, s] : m_sockets) {
    if (s.port != 0 && s.port == d.to.PortHostOrder()) {
      // Stops at the first entry due strictly later, so equal ticks keep their sending order: with
      // entries due at 10, 20 and 30, a new one due at 20 goes in before the 30.
      auto pos = std::find_if(s.queue.begin(), s.queue.end(), [&](const SimDatagram& q) {
        return static_cast<std::int32_t>(q.deliverAtMs - d.deliverAtMs) > 0;
      });
      s.queue.insert(pos, std::move(d));
      return;
    }
  }
}

long SimulatedNetwork::SendTo(SocketHandle h, const void* bytes, std::size_t count,
                              const SocketAddress& to) {
  SimSocket* s = Find(h);
  if (s == nullptr)
    return -1;
  // An unbound sender gets a port on its first send, so the receiver has an address to answer.
  if (s->port == 0)
    s->port = m_nextEphemeral++;
  SimDatagram d;
  d.from = SocketAddress::FromHostOrder(kLoopback, s->port);
  d.to = to;
  d.bytes.assign(static_cast<const std::uint8_t*>(bytes),
                 static_cast<const std::uint8_t*>(bytes) + count);
  d.deliverAtMs = CurrentNetClock().TickMs() + m_latencyMs;
  // Logged before the filter runs, so the log keeps the addresses and bytes as they were sent even
  // if the filter changes them.
  m_sent.push_back(d);
  // A count of 0 or less queues nothing, yet the caller still gets the full byte count, just as a
  // UDP sender is not told of a loss.
  int copies = m_filter ? m_filter(d) : 1;
  // Only the delivery tick is taken back from the filter into the log.
  m_sent.back().deliverAtMs = d.deliverAtMs;
  for (int i = 0; i < copies; ++i)
    Enqueue(d);
  return static_cast<long>(count);
}

bool SimulatedNetwork::HasDeliverable(const SimSocket& s) const {
  // Testing the head is enough, because Enqueue keeps the earliest tick in front.
  return !s.queue.empty() && TickReached(CurrentNetClock().TickMs(), s.queue.front().deliverAtMs);
}

long SimulatedNetwork::ReceiveFrom(SocketHandle h, void* buffer, std::size_t size,
                                   SocketAddress* from, bool* truncated) {
  SimSocket* s = Find(h);
  if (s == nullptr)
    return -1;
  if (!HasDeliverable(*s)) {
    SetLastSocketError(WSAEWOULDBLOCK);
    return -1;
  }
  // The datagram leaves the queue whole, whatever the buffer size: 10 bytes read into a 4-byte
  // buffer return 4, set truncated and lose the other 6.
  SimDatagram d = std::move(s->queue.front());
  s->queue.pop_front();
  std::size_t n = std::min(size, d.bytes.size());
  if (n > 0)
    std::memcpy(buffer, d.bytes.data(), n);
  if (from != nullptr)
    *from = d.from;
  if (truncated != nullptr)
    *truncated = d.bytes.size() > size;
  return static_cast<long>(n);
}

int SimulatedNetwork::GetPeerName(SocketHandle h, SocketAddress*) {
  if (Find(h) == nullptr)
    return -1;
  SetLastSocketError(WSAENOTCONN);
  return -1;
}

int SimulatedNetwork::GetSockName(SocketHandle h, SocketAddress* out) {
  SimSocket* s = Find(h);
  if (s == nullptr)
    return -1;
  *out = SocketAddress::FromHostOrder(0, s->port);
  return 0;
}

int SimulatedNetwork::SetOption(SocketHandle h, SocketOption, std::uint32_t) {
  return Find(h) != nullptr ? 0 : -1;
}

int SimulatedNetwork::GetPendingError(SocketHandle h) {
  return Find(h) != nullptr ? 0 : -1;
}

int SimulatedNetwork::Poll(std::vector<PollRequest>& requests) {
  int ready = 0;
  for (PollRequest& r : requests) {
    // One unknown handle fails the whole poll; requests before it already hold their new results.
    SimSocket* s = Find(r.handle);
    if (s == nullptr)
      return -1;
    r.readable = r.wantRead && HasDeliverable(*s);
    r.writable = false;
    r.error = false;
    if (r.readable)
      ++ready;
  }
  return ready;
}

}  // namespace orvyn::platform
