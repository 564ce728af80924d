/*
 * Runs a reliable connection over UDP: handshake, numbered delivery, acknowledgement,
 * retransmission and close. Outgoing packets go from SendPacket to TransmitPacket, or wait in
 * m_pendingSends while too many are in flight. Incoming ones are queued by EnqueueIncoming and
 * handled in Update, where ProcessIncoming puts them in order and passes them to ActOnInOrder.
 * Blocking calls make progress by looping on WaitStep, while non-blocking connections report
 * through the callbacks in m_transport. A shared_ptr must own the object before it registers,
 * updates, accepts or closes, because those steps use shared_from_this.
 */
#include "net/socket/reliable_udp_connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "net/socket/net_manager.h"
#include "net/socket/reliable_udp_manager.h"
#include "net/socket/reliable_udp_port.h"
#include "net/socket/socket.h"
#include "platform/sockets/net_clock.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

namespace {

StateTraceObserver g_traceObserver;

std::int64_t ClockSeconds() {
  return platform::CurrentNetClock().Seconds();
}

// Sequence numbers run from 0 to 63, and the mask does the wrap: 63 + 1 = 64, and 64 & 63 = 0.
std::uint8_t Next(std::uint8_t s) {
  return static_cast<std::uint8_t>((s + 1) & 63);
}
// Adding 63 steps back by one without going negative: 0 gives 63, and 5 gives 68 & 63 = 4.
std::uint8_t Previous(std::uint8_t s) {
  return static_cast<std::uint8_t>((s + 63) & 63);
}

// The types that use up a sequence number. SendPacket sends ACK and NAK without advancing the
// number or keeping a copy for retransmission.
bool IsWindowed(std::uint8_t type) {
  return type == PACKET_SYN || type == PACKET_SYNACK || type == PACKET_DATA || type == PACKET_FIN;
}

}  // namespace

// The table is indexed by the state's value, so its order has to match the enum and STATE_ERROR
// has to stay the last entry. Any other number yields an empty string, which SetState can still
// print.
const char* ReliableUdpStateName(int state) {
  static const char* const kNames[] = {
      "STATE_NONE",       "STATE_CREATE",      "STATE_SYN_SENT",   "STATE_SYN_RECEIVED",
      "STATE_CONNECTING", "STATE_ESTABLISHED", "STATE_FIN_WAIT_1", "STATE_FIN_WAIT_2",
      "STATE_CLOSE_WAIT", "STATE_CLOSING",     "STATE_LAST_ACK",   "STATE_TIME_WAIT",
      "STATE_CLOSED",     "STATE_ERROR",
  };
  if (state < 0 || state > STATE_ERROR)
    return "";
  return kNames[state];
}

// Replaces the earlier observer for all connections; an empty one switches the calls off, but
// SetState goes on printing.
void SetStateTraceObserver(StateTraceObserver observer) {
  g_traceObserver = std::move(observer);
}

ReliableUdpConnection::ReliableUdpConnection(Socket* owner) : m_owner(owner) {}

// Children hold a plain pointer to their parent. It is cleared here so that a child that outlives
// this object does not reach into a destroyed set from DetachFromParent.
ReliableUdpConnection::~ReliableUdpConnection() {
  for (ReliableUdpConnection* child : m_children)
    child->m_parent = nullptr;
  m_children.clear();
  DetachFromParent();
}

// Looks at the connection's own manager, then the owner's, then the global one. A remembered
// manager that is no longer alive gives null rather than falling through to another, so callers
// have to test the result.
NetManager* ReliableUdpConnection::Manager() {
  if (m_netManager != nullptr)
    return NetManager::IsAlive(m_netManager) ? m_netManager : nullptr;
  if (m_owner != nullptr && m_owner->GetNetManager() != nullptr)
    return m_owner->GetNetManager();
  return NetManager::Instance();
}

int ReliableUdpConnection::Register(int portNumber) {
  if (m_netManager == nullptr && Manager() == nullptr)
    EnsureNetManager();
  // The manager is remembered from here on, so that a later unregistration goes to the one that
  // holds the route.
  if (m_netManager == nullptr)
    m_netManager = Manager();
  NetManager* manager = Manager();
  if (manager == nullptr)
    return -1;
  // The old route goes first, so that the connection is not left registered on two ports.
  if (m_port)
    manager->GetReliableUdpManager()->UnregisterConnection(this, m_port);
  if (manager->GetReliableUdpManager()->RegisterConnection(shared_from_this(), m_port,
                                                           portNumber) != 0)
    return -1;
  // Applies a size that may have been chosen before there was any port to give it to.
  m_port->SetReceiveBufferSize(m_receiveBufferSize);
  return 0;
}

// Every state change in this code passes through here, because the close timers start and stop
// with the state. m_state is set before the observer runs, so the observer sees the new value.
void ReliableUdpConnection::SetState(int state) {
  m_state = state;
  std::printf("setState:%s\n", ReliableUdpStateName(state));
  if (g_traceObserver)
    g_traceObserver(this, state);
  if (state == STATE_LAST_ACK || state == STATE_TIME_WAIT)
    m_closeTimer.Start();
  // The timer is not restarted in FIN_WAIT_2 or CLOSING, so a single limit covers the whole wait
  // for the peer's side of the close.
  if (state == STATE_FIN_WAIT_1)
    m_finWaitTimer.Start();
  if (state == STATE_TIME_WAIT || state == STATE_CLOSED || state == STATE_ERROR)
    m_finWaitTimer.Stop();
}

void ReliableUdpConnection::DrawConnectionId() {
  // Id 0 is the "not yet known" id of a connecting side's route, so it is never drawn.
  NetManager* manager = Manager();
  std::random_device fallback;
  do {
    // The cast keeps the low 16 bits, so a nonzero draw such as 65536 also becomes 0 and has to be
    // drawn again.
    m_connectionId = static_cast<std::uint16_t>(
        manager != nullptr ? manager->GetReliableUdpManager()->NextRandom() : fallback());
  } while (m_connectionId == 0);
}

int ReliableUdpConnection::SetNonBlocking(NetManager* manager) {
  m_nonBlocking = true;
  // A manager is taken only while there is no port; changing it later would send the
  // unregistration to a manager that does not know the route.
  if (manager != nullptr && !m_port)
    m_netManager = manager;
  return 0;
}

int ReliableUdpConnection::ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) {
  const int rc = Bind(hostOrderAddress, port);
  if (rc != 0)
    return rc;
  return Listen();
}

int ReliableUdpConnection::AcceptFront(Socket& newFront) {
  // A front that already has a connection keeps it; otherwise one is made and attached before the
  // wait, so it stays with the front even if Accept returns -1.
  std::shared_ptr<ReliableUdpConnection> child = newFront.GetConnection();
  if (!child) {
    child = std::make_shared<ReliableUdpConnection>(&newFront);
    newFront.SetConnection(child);
  }
  return Accept(child);
}

// Ends the connection at once, unlike Close, which starts an exchange of FINs and waits for the
// peer. Without a port, as on a second call, just the parent and owner links are cleared.
int ReliableUdpConnection::Release() {
  if (m_port) {
    // Nobody can use the connection any more: the peer is told, then the connection ends.
    if (m_state == STATE_ESTABLISHED || m_state == STATE_CLOSE_WAIT)
      SendPacket(PACKET_FIN, 255, nullptr, 0);
    if (m_state != STATE_CLOSED && m_state != STATE_ERROR && m_state != STATE_NONE)
      SetState(STATE_CLOSED);
    if (NetManager* manager = Manager())
      manager->GetReliableUdpManager()->UnregisterConnection(this, m_port);
    m_port.reset();
  }
  DetachFromParent();
  // The callbacks are guarded by a test of m_owner, so clearing it stops calls that would name a
  // front that is gone.
  m_owner = nullptr;
  return 0;
}

int ReliableUdpConnection::GetStatus() const {
  switch (m_state) {
    case STATE_CREATE:
      return 1;
    case STATE_SYN_SENT:
    case STATE_SYN_RECEIVED:
    case STATE_CONNECTING:
      return 3;
    case STATE_CLOSED:
      return 7;
    case STATE_NONE:
      return 0;
    default:
      return 4;
  }
}

int ReliableUdpConnection::Create(int) {
  DrawConnectionId();
  SetState(STATE_CREATE);
  return 0;
}

// Bind has already set listening mode and registered the port, so nothing is left to do.
int ReliableUdpConnection::Listen() {
  return 0;
}

int ReliableUdpConnection::Bind(std::uint32_t, std::uint16_t port) {
  m_localPort = port;
  m_mode = CONNECTION_MODE_LISTENING;
  return Register(port);
}

int ReliableUdpConnection::Connect(const Endpoint& peer) {
  // The peer's port number is kept in m_localPort, and m_peer holds 0 in its place until
  // SynAckStep takes the full endpoint from the answer.
  m_peer = Endpoint(peer.Address(), 0);
  m_localPort = peer.GetPort();
  SetState(STATE_CONNECTING);
  if (Register(0) != 0) {
    SetState(STATE_ERROR);
    return -1;
  }
  SendPacket(PACKET_SYN, 255, nullptr, 0);
  m_transport.m_connectStartTime = ClockSeconds();
  if (m_nonBlocking)
    return RUDP_CONNECT_IN_PROGRESS;
  // The loop ends with a SYNACK, which leads to STATE_ESTABLISHED, or when the SYN retries run
  // out: Fail then calls Close, which sets STATE_ERROR, and the result is -1.
  while (m_state == STATE_CONNECTING)
    WaitStep();
  return m_state == STATE_ESTABLISHED ? 0 : -1;
}

// Running the manager can step other connections and their callbacks, so callers must test their
// condition again after each step.
void ReliableUdpConnection::WaitStep() {
  NetManager* manager = Manager();
  int polled = manager != nullptr ? manager->Update() : 0;
  // Nothing was ready: the pause keeps a waiting loop from spinning.
  if (polled == 0)
    platform::CurrentNetClock().Sleep(1);
}

// Cuts the bytes into packets; with a payload limit of 1000, for example, 2500 bytes would go as
// 1000, 1000 and 500. The result counts bytes taken over for delivery, not bytes the peer has
// acknowledged.
long ReliableUdpConnection::Send(const void* bytes, std::size_t count) {
  if (m_state != STATE_ESTABLISHED)
    return -1;
  const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    std::size_t chunk = std::min(count - done, MAX_PACKET_PAYLOAD);
    // A chunk that entered the window or the pending list will be delivered, even when the
    // socket could not take it at once; counting it as unsent would make callers repeat it.
    if (SendPacket(PACKET_DATA, 255, p + done, chunk) < 0 && !m_port)
      break;
    done += chunk;
  }
  if (done > 0)
    RecordSend(ClockSeconds(), done);
  return static_cast<long>(done);
}

bool ReliableUdpConnection::PeerStreamEnded() const {
  return m_peerFinished || m_state == STATE_CLOSED || m_state == STATE_ERROR ||
         m_state == STATE_NONE || m_state == STATE_CREATE || !m_port;
}

// Returns bytes from one packet at most per call. Non-blocking connections get their data through
// m_dataCallback, so they receive 0 here.
long ReliableUdpConnection::Receive(void* buffer, std::size_t size) {
  if (m_nonBlocking)
    return 0;
  if (m_state == STATE_CLOSE_WAIT && !m_endOfStreamReported) {
    m_endOfStreamReported = true;
    return 0;
  }
  // Queued data is tested before the end of the stream, so bytes that came ahead of the peer's FIN
  // are still handed out during this wait.
  while (m_receivedData.empty()) {
    // The wait ends with the peer's stream or with the connection.
    if (PeerStreamEnded()) {
      m_endOfStreamReported = true;
      return 0;
    }
    WaitStep();
  }
  const PacketHolder& p = m_receivedData.front();
  std::size_t available = p->payloadLength - m_receivedOffset;
  std::size_t n = std::min(size, available);
  if (n > 0)
    std::memcpy(buffer, p->payload + m_receivedOffset, n);
  // The offset remembers a partly read packet: 300 bytes read with a size of 100 give offsets 100
  // and 200, and the third call removes the packet.
  m_receivedOffset += n;
  if (m_receivedOffset >= p->payloadLength) {
    // p refers to the front element, so it must not be used after this line.
    m_receivedData.pop_front();
    m_receivedOffset = 0;
  }
  return static_cast<long>(n);
}

// Writes out only in STATE_ESTABLISHED; in other states the caller gets a nonzero code and out
// stays as it was.
int ReliableUdpConnection::GetPeerName(Endpoint& out) {
  switch (m_state) {
    case STATE_NONE:
      return platform::WSAENOTSOCK;
    case STATE_CREATE:
      return platform::WSAENOTCONN;
    case STATE_ESTABLISHED:
      out = m_peer;
      return 0;
    default:
      return 4096;
  }
}

int ReliableUdpConnection::GetSockName(Endpoint&) {
  switch (m_state) {
    case STATE_NONE:
      return platform::WSAENOTSOCK;
    case STATE_CREATE:
      return platform::WSAEINVAL;
    case STATE_ESTABLISHED:
      return 0;
    default:
      return 4096;
  }
}

int ReliableUdpConnection::SetReceiveBufferSize(std::uint64_t size) {
  // Stored even without a port, because Register applies it later.
  m_receiveBufferSize = size;
  if (m_port)
    return m_port->SetReceiveBufferSize(size);
  return 0;
}

void ReliableUdpConnection::EnqueueIncoming(const PacketHolder& packet) {
  // A finished connection is no longer stepped; its route lives until its front lets go.
  if (m_state == STATE_CLOSED || m_state == STATE_ERROR)
    return;
  // Packets beyond the limit are dropped without notice. A numbered one is not acknowledged, so
  // its sender transmits it again.
  std::size_t limit = IsListening() ? RUDP_MAX_CHILDREN : RUDP_MAX_INCOMING;
  if (m_incoming.size() < limit)
    m_incoming.push_back(packet);
}

void ReliableUdpConnection::AddChild(ReliableUdpConnection* child) {
  child->m_parent = this;
  m_children.insert(child);
}

void ReliableUdpConnection::DetachFromParent() {
  if (m_parent != nullptr) {
    m_parent->m_children.erase(this);
    m_parent = nullptr;
  }
}

// Makes the same time tests as RetransmissionScan without changing anything, so a change to one of
// them belongs in both.
bool ReliableUdpConnection::NeedsService() const {
  for (std::uint8_t s = m_oldestUnacknowledged;
       InWindow(s, m_oldestUnacknowledged, m_nextSendSequence); s = Next(s)) {
    if (m_sendStamps[s].running && m_sendStamps[s].ElapsedMs() > m_retransmissionTimeouts[s])
      return true;
  }
  return m_ackTimer.running && m_ackTimer.ElapsedMs() > RUDP_ACK_DELAY_MS;
}

void ReliableUdpConnection::AnswerSyn() {
  SendPacket(PACKET_SYNACK, 255, nullptr, 0);
  DrainPending();
}

// Builds a packet and sends or queues it. A sequence of 255, which lies outside 0 to 63, stands
// for the next free number. Caller bytes are copied for PACKET_DATA alone, and the result is 0 for
// ACK and NAK, the port's result for a packet sent now, and the payload length for a queued one.
long ReliableUdpConnection::SendPacket(std::uint8_t type, int sequence, const std::uint8_t* bytes,
                                       std::size_t count) {
  auto p = std::make_shared<ReliableUdpPacket>();
  p->endpoint = m_peer;
  p->type = type;
  p->sequence = static_cast<std::uint8_t>(sequence == 255 ? m_nextSendSequence : (sequence & 63));
  p->connectionId = m_connectionId;
  count = std::min(count, MAX_PACKET_PAYLOAD);
  p->payloadLength = static_cast<std::uint16_t>(type == PACKET_DATA ? count : 0);
  if (type == PACKET_DATA && count > 0)
    std::memcpy(p->payload, bytes, count);
  // Allows one NAK per gap; ProcessIncoming clears the flag when delivery moves on.
  if (type == PACKET_NAK)
    m_nakSent = true;
  if (type == PACKET_ACK || type == PACKET_NAK) {
    // Lists packets held beyond a gap so that the peer can release them. With 5 expected and 7 and
    // 8 held, the payload is 7, 8 and the acknowledgement is 4.
    if (m_outOfOrderHeld) {
      std::uint16_t n = 0;
      for (std::uint8_t s = m_nextExpected; InWindow(s, m_nextExpected, m_receiveLimit);
           s = Next(s)) {
        if (m_receiveWindow[s])
          p->payload[n++] = s;
      }
      p->payloadLength = n;
    }
    p->acknowledgement = Previous(m_nextExpected);
    m_ackTimer.Stop();
    if (m_port)
      m_port->Send(p);
    return 0;
  }
  // A new packet also waits when others are already pending, since otherwise it would overtake
  // them.
  if (m_inFlight < RUDP_MAX_IN_FLIGHT && m_pendingSends.empty()) {
    long rc = TransmitPacket(p);
    // The number is used up even if the port refused the packet: it stays in the send window and
    // RetransmissionScan tries it again.
    m_nextSendSequence = Next(m_nextSendSequence);
    ++m_inFlight;
    return rc;
  }
  m_pendingSends.push_back(p);
  return p->payloadLength;
}

// Serves first sends and repeats alike; an occupied slot marks a repeat. A first timeout of T then
// grows to 2T and 4T up to the maximum, while a SYN keeps its fixed interval.
long ReliableUdpConnection::TransmitPacket(const PacketHolder& packet) {
  int s = packet->sequence & 63;
  std::uint32_t first = packet->type == PACKET_SYN ? RUDP_SYN_TIMEOUT_MS : RUDP_DATA_TIMEOUT_MS;
  if (!m_sendWindow[s]) {
    m_sendWindow[s] = packet;
    m_retransmissionTimeouts[s] = first;
    m_retryCounts[s] = 0;
  } else {
    m_retransmissionTimeouts[s] =
        packet->type == PACKET_SYN ? RUDP_SYN_TIMEOUT_MS
                                   : std::min(m_retransmissionTimeouts[s] * 2, RUDP_MAX_TIMEOUT_MS);
  }
  m_sendStamps[s].Start();
  // Refreshed on every transmission, so a repeat carries the newest acknowledgement too. That is
  // why the separate delayed ACK can be cancelled next.
  packet->acknowledgement = Previous(m_nextExpected);
  m_ackTimer.Stop();
  if (!m_port)
    return -1;
  return m_port->Send(packet);
}

void ReliableUdpConnection::DrainPending() {
  while (!m_pendingSends.empty() && m_inFlight < RUDP_MAX_IN_FLIGHT) {
    PacketHolder p = m_pendingSends.front();
    m_pendingSends.pop_front();
    // The number given at queueing is out of date: two packets queued while the next number was 10
    // both carry 10, and they leave here as 10 and 11.
    p->sequence = m_nextSendSequence;
    TransmitPacket(p);
    ++m_inFlight;
    m_nextSendSequence = Next(m_nextSendSequence);
  }
}

// Advances the connection by one step. Returns -1 once it has ended, 1 when packets were handled
// or the connection is blocking, and 0 when a non-blocking one had nothing to do.
int ReliableUdpConnection::Update() {
  // The manager holds the connection, but a callback may release its front meanwhile.
  std::shared_ptr<ReliableUdpConnection> keep = shared_from_this();
  // A blocking listener leaves its queue untouched, because Accept takes the SYNs from it.
  if (IsListening())
    return m_nonBlocking ? AcceptNonBlocking() : 1;
  if (m_port && m_port->HasUnsent())
    m_port->FlushUnsent();
  DrainPending();
  bool handled = false;
  while (!m_incoming.empty()) {
    PacketHolder p = m_incoming.front();
    // Removed before it is handled, so that a callback which runs Update again does not meet the
    // same packet.
    m_incoming.pop_front();
    handled = true;
    ProcessIncoming(p);
  }
  if (m_state != STATE_CLOSED && m_state != STATE_ERROR)
    RetransmissionScan();
  if ((m_state == STATE_FIN_WAIT_1 || m_state == STATE_FIN_WAIT_2 || m_state == STATE_CLOSING) &&
      m_finWaitTimer.running && m_finWaitTimer.ElapsedMs() > RUDP_FIN_WAIT_TIMEOUT_MS) {
    // The peer acknowledged nothing or never sent its own FIN; without this limit the connection
    // would wait without end.
    SetState(STATE_CLOSED);
  }
  if ((m_state == STATE_LAST_ACK || m_state == STATE_TIME_WAIT) && m_closeTimer.running &&
      m_closeTimer.ElapsedMs() > RUDP_CLOSE_LINGER_MS) {
    SetState(STATE_CLOSED);
    return -1;
  }
  if (m_state == STATE_CLOSED || m_state == STATE_ERROR)
    return -1;
  return handled || !m_nonBlocking ? 1 : 0;
}

// Frees the slot but leaves m_oldestUnacknowledged and m_inFlight to PassAcknowledged. The empty
// slot also makes TransmitPacket treat the next use of the number as a first send, with fresh
// timeout and retry count.
void ReliableUdpConnection::ReleaseSlot(int sequence) {
  m_sendWindow[sequence].reset();
  m_sendStamps[sequence].Stop();
}

// Handles the lists in ACK and NAK packets, or places a numbered packet in the receive window.
// Whatever the type, the acknowledgement it carries is applied at the end.
void ReliableUdpConnection::ProcessIncoming(const PacketHolder& p) {
  if (p->type == PACKET_ACK || p->type == PACKET_NAK) {
    for (std::uint16_t i = 0; i < p->payloadLength; ++i) {
      std::uint8_t s = p->payload[i];
      // A payload byte can be as high as 255, so it is checked before it serves as an index.
      if (s < RUDP_WINDOW_SLOTS && InWindow(s, m_oldestUnacknowledged, m_nextSendSequence))
        ReleaseSlot(s);
    }
  } else {
    std::uint8_t q = p->sequence & 63;
    // A number outside the window, or one already held, is not stored again.
    if (InWindow(q, m_nextExpected, m_receiveLimit) && !m_receiveWindow[q]) {
      if (q == m_nextExpected) {
        // Works out anew whether anything is held beyond this packet. The flag may stay set after
        // the loop below has delivered it all; an ACK then just carries an empty list.
        if (m_outOfOrderHeld) {
          m_outOfOrderHeld = false;
          for (std::uint8_t s = Next(q); InWindow(s, m_nextExpected, m_receiveLimit); s = Next(s)) {
            if (m_receiveWindow[s])
              m_outOfOrderHeld = true;
          }
        }
        m_ackTimer.Start();
      } else {
        m_outOfOrderHeld = true;
        // The first packet past a gap asks for the missing one at once; later ones wait for the
        // delayed ACK, which lists them.
        if (m_nakSent)
          m_ackTimer.Start();
        else
          SendPacket(PACKET_NAK, 255, nullptr, 0);
      }
      m_receiveWindow[q] = p;
      while (m_receiveWindow[m_nextExpected]) {
        PacketHolder inOrder = std::move(m_receiveWindow[m_nextExpected]);
        m_nakSent = false;
        // Both ends of the window move before the packet is acted on, because that step can send
        // an acknowledgement. After 5 is taken, 6 is expected and the answer names 5; in the other
        // order it would name 4.
        m_nextExpected = Next(m_nextExpected);
        m_receiveLimit = Next(m_receiveLimit);
        m_ackTimer.Start();
        ActOnInOrder(inOrder);
      }
    } else if (m_state == STATE_TIME_WAIT && p->type == PACKET_FIN) {
      FinStep(p);
    } else if (InWindow(q, (m_nextExpected + 64 - RUDP_RECEIVE_WINDOW) & 63, m_nextExpected) &&
               IsWindowed(p->type) && m_state != STATE_CONNECTING) {
      // A repeat of something already delivered: its acknowledgement was lost, so it is
      // acknowledged again or the peer would retransmit it for ever.
      if (!m_ackTimer.running)
        m_ackTimer.Start();
    }
  }
  if (p->type == PACKET_NAK) {
    // A NAK names the last packet received in order, so the missing one follows it:
    // acknowledgement 4 asks for 5, which is sent again without waiting for its timeout.
    std::uint8_t wanted = Next(p->acknowledgement & 63);
    if (InWindow(wanted, m_oldestUnacknowledged, m_nextSendSequence) && m_sendWindow[wanted]) {
      TransmitPacket(m_sendWindow[wanted]);
    }
  }
  PassAcknowledged(p->acknowledgement & 63);
}

// Releases everything up to the given number. With 10 the oldest, 14 the next to send and an
// acknowledgement of 11, slots 10 and 11 are freed and 12 becomes the oldest. A number outside
// that range frees nothing in the first loop.
void ReliableUdpConnection::PassAcknowledged(int acknowledgement) {
  while (InWindow(acknowledgement, m_oldestUnacknowledged, m_nextSendSequence)) {
    std::uint8_t s = m_oldestUnacknowledged;
    // The extra reference keeps the packet readable after its slot is cleared.
    if (PacketHolder released = m_sendWindow[s]) {
      ReleaseSlot(s);
      if (released->type == PACKET_FIN) {
        if (m_state == STATE_FIN_WAIT_1)
          SetState(STATE_FIN_WAIT_2);
        else if (m_state == STATE_CLOSING)
          SetState(STATE_TIME_WAIT);
        else if (m_state == STATE_LAST_ACK)
          SetState(STATE_CLOSED);
      }
    }
    m_oldestUnacknowledged = Next(s);
    --m_inFlight;
  }
  // Steps over slots that an ACK or NAK list has already freed. Until then they still count as in
  // flight, so a gap holds back new numbers.
  while (m_oldestUnacknowledged != m_nextSendSequence && !m_sendWindow[m_oldestUnacknowledged]) {
    m_oldestUnacknowledged = Next(m_oldestUnacknowledged);
    --m_inFlight;
  }
  if (m_inFlight < 0)
    m_inFlight = 0;
}

void ReliableUdpConnection::ActOnInOrder(const PacketHolder& p) {
  switch (p->type) {
    case PACKET_SYN:
      AnswerSyn();
      break;
    case PACKET_SYNACK:
      SynAckStep(p);
      break;
    case PACKET_DATA:
      DataStep(p);
      break;
    case PACKET_FIN:
      FinStep(p);
      break;
    // Other types are dropped, though their sequence number has already been passed.
    default:
      break;
  }
}

void ReliableUdpConnection::RetransmissionScan() {
  for (std::uint8_t s = m_oldestUnacknowledged;
       InWindow(s, m_oldestUnacknowledged, m_nextSendSequence); s = Next(s)) {
    if (!m_sendStamps[s].running || !m_sendWindow[s])
      continue;
    if (m_sendStamps[s].ElapsedMs() <= m_retransmissionTimeouts[s])
      continue;
    PacketHolder p = m_sendWindow[s];
    // The count is raised before the comparison: with a limit of 3, the fourth timeout ends the
    // connection after three repeats. SYN retries have a counter of their own for the whole
    // connection.
    bool exhausted = p->type == PACKET_SYN ? ++m_synRetryCount > RUDP_MAX_SYN_RETRIES
                                           : ++m_retryCounts[s] > RUDP_MAX_RETRIES;
    if (exhausted) {
      Fail();
      // Fail can run callbacks that change the window, so the scan must not go on.
      return;
    }
    TransmitPacket(p);
  }
  // Sends the delayed ACK if no other packet has carried the acknowledgement in the meantime.
  if (m_ackTimer.running && m_ackTimer.ElapsedMs() > RUDP_ACK_DELAY_MS)
    SendPacket(PACKET_ACK, 255, nullptr, 0);
}

// Reports the error first, then ends the connection. A connection not yet established goes through
// Close, which sets STATE_ERROR and notifies.
void ReliableUdpConnection::Fail() {
  m_lastError = ERR_RUDP_RETRANSMISSION_LIMIT;
  if (m_nonBlocking && m_owner != nullptr && m_transport.m_errorCallback) {
    m_transport.m_errorCallback(m_owner, ERR_RUDP_RETRANSMISSION_LIMIT);
  }
  m_transport.m_connectStartTime = 0;
  if (m_state == STATE_NONE || m_state == STATE_CREATE || m_state == STATE_CONNECTING) {
    Close();
    return;
  }
  // The peer stopped answering: nothing more can be exchanged, not even a FIN.
  if (m_state != STATE_CLOSED && m_state != STATE_ERROR) {
    SetState(STATE_ERROR);
    NotifyClosed();
  }
}

void ReliableUdpConnection::SynAckStep(const PacketHolder& p) {
  // A repeated SYNACK must not run the connected callback a second time.
  if (m_state != STATE_CONNECTING)
    return;
  SetState(STATE_ESTABLISHED);
  if (m_port)
    m_port->Reroute(shared_from_this(), p->endpoint);
  // SendPacket copies m_peer into the packet, so the endpoint has to be updated before the ACK is
  // sent.
  m_peer = p->endpoint;
  SendPacket(PACKET_ACK, 255, nullptr, 0);
  if (m_nonBlocking && m_owner != nullptr && m_transport.m_connectedCallback)
    m_transport.m_connectedCallback(m_owner, 0);
  m_transport.m_connectStartTime = 0;
}

void ReliableUdpConnection::DataStep(const PacketHolder& p) {
  RecordReceive(ClockSeconds(), p->payloadLength);
  if (m_nonBlocking) {
    if (m_owner != nullptr && m_transport.m_dataCallback) {
      // The pointer leads into the packet, so a callback that needs the bytes later should copy
      // them.
      m_transport.m_dataCallback(m_owner, p->payload, p->payloadLength);
    }
  } else {
    m_receivedData.push_back(p);
  }
}

// Answers the peer's FIN according to how far this side has closed. An established connection
// reports the end with a zero-length data callback and then closes its own side too, passing from
// CLOSE_WAIT to LAST_ACK.
void ReliableUdpConnection::FinStep(const PacketHolder& p) {
  switch (m_state) {
    case STATE_ESTABLISHED:
      m_peerFinished = true;
      SetState(STATE_CLOSE_WAIT);
      SendPacket(PACKET_ACK, 255, nullptr, 0);
      if (m_nonBlocking) {
        if (m_owner != nullptr && m_transport.m_dataCallback)
          m_transport.m_dataCallback(m_owner, p->payload, 0);
        m_endOfStreamReported = true;
      }
      Close();
      break;
    case STATE_FIN_WAIT_1:
      m_peerFinished = true;
      // Both FINs crossed, and this side's is not yet known to have arrived. If this same packet
      // acknowledges it, PassAcknowledged moves on to TIME_WAIT right afterwards.
      SetState(STATE_CLOSING);
      SendPacket(PACKET_ACK, 255, nullptr, 0);
      break;
    case STATE_FIN_WAIT_2:
      m_peerFinished = true;
      SetState(STATE_TIME_WAIT);
      SendPacket(PACKET_ACK, 255, nullptr, 0);
      break;
    case STATE_TIME_WAIT:
      // A FIN that arrives again suggests that the last ACK was lost, so it is answered once more
      // during the linger time.
      SendPacket(PACKET_ACK, 255, nullptr, 0);
      break;
    default:
      break;
  }
}

void ReliableUdpConnection::NotifyClosed() {
  if (!m_nonBlocking || m_owner == nullptr || !m_transport.m_closedCallback)
    return;
  // A true result asks for deletion. It is deferred because the connection's own methods are still
  // on the call stack.
  if (m_transport.m_closedCallback(m_owner)) {
    if (NetManager* manager = Manager())
      manager->GetReliableUdpManager()->DeferDeleteConnection(shared_from_this());
  }
}

// Closes the children, then starts this side's FIN exchange or, before a connection exists, goes
// straight to STATE_ERROR. The closed callback runs at this point, not when the peer has
// acknowledged the FIN. Returns -1 if closing is already under way or done.
int ReliableUdpConnection::Close() {
  std::shared_ptr<ReliableUdpConnection> keep = shared_from_this();
  while (!m_children.empty()) {
    ReliableUdpConnection* child = *m_children.begin();
    // Each child is unlinked before its own Close, and the set is read afresh every round, so
    // changes made meanwhile cannot spoil an iterator.
    m_children.erase(m_children.begin());
    child->m_parent = nullptr;
    child->Close();
  }
  DetachFromParent();
  switch (m_state) {
    case STATE_ESTABLISHED:
      SetState(STATE_FIN_WAIT_1);
      SendPacket(PACKET_FIN, 255, nullptr, 0);
      break;
    case STATE_CLOSE_WAIT:
      SetState(STATE_LAST_ACK);
      SendPacket(PACKET_FIN, 255, nullptr, 0);
      break;
    case STATE_NONE:
    case STATE_CREATE:
    case STATE_SYN_SENT:
    case STATE_SYN_RECEIVED:
    case STATE_CONNECTING:
      SetState(STATE_ERROR);
      break;
    default:
      return -1;
  }
  NotifyClosed();
  return 0;
}

bool ReliableUdpConnection::CheckTimeouts() {
  return m_transport.CheckTimeouts(m_owner, ClockSeconds());
}

void ReliableUdpConnection::OnPoll() {
  if (m_owner != nullptr && m_transport.m_pollCallback)
    m_transport.m_pollCallback(m_owner);
}

void ReliableUdpConnection::AcceptPeer(const std::shared_ptr<ReliableUdpConnection>& child,
                                       const PacketHolder& syn) {
  child->m_peer = syn->endpoint;
  // Set before DrawConnectionId, which takes its random numbers through the manager.
  child->m_netManager = m_netManager;
  child->SetState(STATE_ESTABLISHED);
  child->DrawConnectionId();
  child->m_localPort = m_localPort;
  NetManager* manager = Manager();
  if (manager == nullptr || !m_port) {
    child->SetState(STATE_ERROR);
    return;
  }
  // The accepted connection answers from the listener's own socket.
  child->m_port = m_port;
  manager->GetReliableUdpManager()->RegisterOnPort(child, m_port);
  m_port->SetReceiveBufferSize(child->m_receiveBufferSize);
  // Queued like any received packet, so that it passes through the receive window and the SYNACK
  // acknowledges its number.
  child->m_incoming.push_back(syn);
  // The new connection answers the SYN at once.
  child->Update();
}

// Waits for a SYN and binds its sender to the given connection, one per call. Returns -1 when the
// listener has closed or lost its port.
int ReliableUdpConnection::Accept(const std::shared_ptr<ReliableUdpConnection>& child) {
  std::shared_ptr<ReliableUdpConnection> keep = shared_from_this();
  for (;;) {
    // The wait ends when the listener closes.
    if (!IsListening() || !m_port || m_state == STATE_CLOSED || m_state == STATE_ERROR)
      return -1;
    while (!m_incoming.empty()) {
      PacketHolder p = m_incoming.front();
      m_incoming.pop_front();
      // A SYN sent again by a peer that already has a route must not open a second connection.
      if (p->type != PACKET_SYN || m_port->IsRouted(p->endpoint))
        continue;
      if (child->m_owner != nullptr) {
        // Accepted connections belong to their fronts; the listener keeps a bounded family.
        if (m_children.size() < RUDP_MAX_CHILDREN)
          AddChild(child.get());
      }
      AcceptPeer(child, p);
      return 0;
    }
    WaitStep();
  }
}

int ReliableUdpConnection::AcceptNonBlocking() {
  int handled = 0;
  while (!m_incoming.empty()) {
    PacketHolder p = m_incoming.front();
    m_incoming.pop_front();
    if (p->type != PACKET_SYN || !m_port || m_port->IsRouted(p->endpoint))
      continue;
    // Here a SYN over the limit is dropped, unlike in Accept; a repeat from the peer can succeed
    // once a child has gone.
    if (m_children.size() >= RUDP_MAX_CHILDREN)
      continue;
    handled = 1;
    auto front = std::make_unique<Socket>(SOCKET_MODE_RELIABLE_UDP);
    auto child = std::make_shared<ReliableUdpConnection>(front.get());
    AddChild(child.get());
    child->Create(SOCKET_MODE_RELIABLE_UDP);
    front->SetConnection(child);
    front->AttachToNetManager(Manager());
    AcceptPeer(child, p);
    if (m_owner != nullptr && m_transport.m_acceptedCallback) {
      // Ownership of the front passes to the callback. AcceptPeer has run by then, so the SYN has
      // been acted on before the callback sees the connection.
      m_transport.m_acceptedCallback(m_owner, std::move(front));
    }
    // Without a taker the front goes now, which ends the connection.
  }
  // A callback may have closed the listener during the loop, so the state is tested again.
  if (m_state == STATE_CLOSED || m_state == STATE_ERROR)
    return -1;
  return handled;
}

}  // namespace orvyn::net
