/*
 * Implements a reliable, ordered session over UDP with circular sequence numbers, acknowledgements
 * and retransmission. Datagrams enter at OnDatagram; a listener routes them by source address to
 * child sessions sharing its socket, and ProcessDatagram validates and dispatches them. Outgoing
 * numbered segments pass SendSegment, which transmits within the window or queues until an
 * acknowledgement lets DrainSendQueue go on. Update runs the timers and, in non-blocking mode,
 * delivers data; blocking calls pump the manager through WaitStep until their state changes.
 * Callbacks may drop the last reference, so many entry points first take a shared_ptr to
 * themselves.
 */
#include "net/socket/reliable_session.h"

#include <algorithm>
#include <cstring>

#include "net/socket/net_manager.h"
#include "net/socket/reliable_udp_manager.h"
#include "net/socket/session_registry.h"
#include "net/socket/socket.h"
#include "platform/sockets/net_clock.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

namespace {
std::int64_t NowSeconds() {
  return platform::CurrentNetClock().Seconds();
}
// These kinds use up a sequence number, count as waiting for an acknowledgement and start the
// retransmission timer. ACK and EAK are left out, so an acknowledgement is not itself
// acknowledged.
bool CarriesSequence(SessionSegmentKind k) {
  return k == SEGMENT_DATA || k == SEGMENT_SYN || k == SEGMENT_RST || k == SEGMENT_NUL;
}
}  // namespace

// A session has to be owned by a shared_ptr, since its methods call shared_from_this, which throws
// otherwise.
std::shared_ptr<ReliableSession> ReliableSession::Make(Socket* owner,
                                                       std::shared_ptr<Socket> socket,
                                                       ReliableSession* parent) {
  return std::make_shared<ReliableSession>(owner, std::move(socket), parent);
}

// A child receives its parent's socket. m_isChild is stored apart from m_parent because the parent
// may go first and null the pointer, while the child must still know that the socket is not its
// own to close.
ReliableSession::ReliableSession(Socket* owner, std::shared_ptr<Socket> socket,
                                 ReliableSession* parent)
    : m_owner(owner), m_socket(std::move(socket)), m_parent(parent), m_isChild(parent != nullptr) {
  if (!m_socket)
    m_socket = std::make_shared<Socket>(SOCKET_MODE_UDP);
  m_unacknowledgedLimit = m_parameters.localUnacknowledgedLimit;
  m_receiveLimit = m_parameters.localReceiveLimit;
}

ReliableSession::~ReliableSession() {
  if (Registered())
    m_registry->RemoveSession(this);
  // Children can outlive the listener through the fronts that hold them, so their plain parent
  // pointers are cleared here.
  if (m_children) {
    for (auto& [key, child] : *m_children)
      child->m_parent = nullptr;
  }
  if (m_acceptQueue) {
    for (auto& child : *m_acceptQueue)
      child->m_parent = nullptr;
  }
  if (!m_isChild)
    CloseSocketFront();
}

// The registry belongs to the manager, so its pointer may be used only while that manager is
// alive.
bool ReliableSession::Registered() const {
  return m_registry != nullptr && NetManager::IsAlive(m_registryManager);
}

// Looks for a live manager in a fixed order: the one set on the session, then the owner's, then
// the process-wide one, which is started if no one uses it yet.
NetManager* ReliableSession::GetManager() {
  if (m_netManager != nullptr && NetManager::IsAlive(m_netManager))
    return m_netManager;
  if (m_owner != nullptr && NetManager::IsAlive(m_owner->GetNetManager()))
    return m_owner->GetNetManager();
  EnsureNetManager();
  return NetManager::Instance();
}

int ReliableSession::NextRandomSequence() {
  return static_cast<int>(GetManager()->GetReliableUdpManager()->NextRandom() %
                          SESSION_SEQUENCE_SPACE);
}

// Pumps everything once and sleeps 1 ms if the poll reported nothing, so waiting does not spin.
// The pump can run callbacks and change or close this very session, so callers test their
// condition again after each step.
void ReliableSession::WaitStep() {
  NetManager* manager = GetManager();
  int polled = manager != nullptr ? manager->Update() : 0;
  if (polled == 0)
    platform::CurrentNetClock().Sleep(1);
}

void ReliableSession::CloseSocketFront() {
  if (!m_socket)
    return;
  // The socket's user value holds the address of the session registered on it. The datagram
  // callback captured that session as a plain pointer, so it must be removed before the session
  // goes; another session's registration is left alone.
  if (m_socket->GetUserValue() == reinterpret_cast<std::intptr_t>(this)) {
    m_socket->SetDatagramCallback(nullptr);
    m_socket->SetUserValue(0);
  }
  m_socket->Close();
}

int ReliableSession::SetNonBlocking(NetManager* manager) {
  m_nonBlocking = true;
  if (manager != nullptr)
    m_netManager = manager;
  return 0;
}

int ReliableSession::GetStatus() const {
  // Indexed by the state value, so the state constants must stay consecutive from 0, and a new
  // state needs an entry here. States 2 and 3 both report 3, and 4 and 5 both report 4.
  static const int kCodes[] = {0, 1, 3, 3, 4, 4, 7};
  return m_state >= 0 && m_state <= SESSION_CLOSED ? kCodes[m_state] : 0;
}

int ReliableSession::Create(int) {
  m_socket->SetUserValue(0);
  m_socket->Create();
  m_state = SESSION_CREATED;
  return 0;
}

void ReliableSession::RegisterSession() {
  // A non-zero user value means the socket is already registered, which lets Bind, Listen, Accept
  // and Connect all call this in any combination.
  if (m_socket->GetUserValue() != 0)
    return;
  NetManager* manager = GetManager();
  if (manager == nullptr)
    return;
  manager->GetSessionRegistry()->AddSession(this);
  m_registry = manager->GetSessionRegistry();
  m_registryManager = manager;
  m_socket->SetUserValue(reinterpret_cast<std::intptr_t>(this));
  ReliableSession* self = this;
  m_socket->SetDatagramCallback(
      [self](Socket*, const std::uint8_t* bytes, int count, const SocketAddress& from) {
        self->OnDatagram(bytes, count, from);
      });
  m_socket->SetIdleTimeoutCallback(nullptr, -1);
  m_socket->AttachToNetManager(manager);
}

int ReliableSession::Bind(std::uint32_t address, std::uint16_t port) {
  RegisterSession();
  // The queue serves blocking Accept. In non-blocking mode children go to the accepted callback
  // instead, so SetNonBlocking has to come before Bind.
  if (!m_nonBlocking)
    m_acceptQueue = std::make_unique<std::deque<std::shared_ptr<ReliableSession>>>();
  m_children = std::make_unique<std::map<std::uint64_t, std::shared_ptr<ReliableSession>>>();
  return m_socket->Bind(address, port);
}

int ReliableSession::Listen() {
  RegisterSession();
  return 0;
}

int ReliableSession::Accept(Socket& newFront) {
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  RegisterSession();
  // Without a queue, as in non-blocking mode or before Bind, there is nothing to wait for.
  if (!m_acceptQueue)
    return -1;
  while (m_acceptQueue->empty()) {
    // The wait ends when the listener closes.
    if (m_closing || m_state == SESSION_CLOSED || !Registered())
      return -1;
    WaitStep();
  }
  std::shared_ptr<ReliableSession> child = m_acceptQueue->front();
  m_acceptQueue->pop_front();
  // The child leaves the queue but stays in m_children, which still routes its datagrams.
  child->m_owner = &newFront;
  newFront.SetSession(child);
  return 0;
}

int ReliableSession::Connect(const Endpoint& peer) {
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  RegisterSession();
  if (m_closing || m_connected)
    return -1;
  m_peer = Endpoint(peer.Address(), 0);
  m_state = SESSION_SYN_SENT;
  m_sendSequence = NextRandomSequence();
  SendSegment(SynSegment(static_cast<std::uint8_t>(m_sendSequence), m_parameters));
  // The timeout is in seconds and the timer in milliseconds: 5 gives 5000. A period of 0 makes it
  // fire once.
  m_connectCloseTimer.Start(static_cast<std::uint32_t>(m_transport.m_connectTimeout) * 1000u, 0);
  // The outcome then arrives through the connected or connect-timeout callback.
  if (m_nonBlocking)
    return 0;
  // Ends when a SYN answer opens the session, or when Update sees the timer expire and sets the
  // state to closed.
  while (m_state == SESSION_SYN_SENT && Registered())
    WaitStep();
  m_connectCloseTimer.Stop();
  if (m_state == SESSION_OPEN)
    return 0;
  // Drops the unanswered SYN so a failed attempt is not sent again.
  m_unacknowledged.clear();
  m_unacknowledgedReceived = m_outOfSequenceReceived = m_outstanding = 0;
  m_retransmissionTimer.Stop();
  if (m_state == SESSION_SYN_SENT || m_state == SESSION_CLOSING)
    m_state = SESSION_CLOSED;
  return -1;
}

// Cuts the bytes into DATA segments and returns without waiting for acknowledgements; segments
// beyond the window are queued. With room for 100 bytes per segment, 250 bytes go as 100, 100 and
// 50.
long ReliableSession::Send(const void* bytes, std::size_t count) {
  if (m_closing || !m_connected)
    return -1;
  const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
  // At least 1, because a step of 0 would keep the loop from advancing.
  std::size_t chunk = static_cast<std::size_t>(
      std::max(1, m_parameters.maxSegmentSize - static_cast<int>(SEGMENT_HEADER_SIZE)));
  for (std::size_t done = 0; done < count; done += chunk) {
    std::size_t n = std::min(chunk, count - done);
    // m_sendSequence holds the number used last, so it is advanced before the segment is built.
    m_sendSequence = SequenceSuccessor(m_sendSequence);
    SendSegment(DataSegment(static_cast<std::uint8_t>(m_sendSequence),
                            static_cast<std::uint8_t>(m_lastInOrder), p + done, n, false));
  }
  if (count > 0)
    m_transport.CountSend(NowSeconds(), count);
  return static_cast<long>(count);
}

// Fills the buffer from bytes left by the previous call, then from received segments, pumping
// while there is nothing to return. Returns 0 at the peer's end of stream, and also when the
// session stops being open with nothing to read.
long ReliableSession::Receive(void* buffer, std::size_t count) {
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
  std::size_t collected = 0;
  if (!m_leftover.empty()) {
    std::size_t n = std::min(count, m_leftover.size());
    std::memcpy(out, m_leftover.data(), n);
    m_leftover.erase(m_leftover.begin(), m_leftover.begin() + static_cast<std::ptrdiff_t>(n));
    collected = n;
    // Bytes still left over mean the buffer is already full, so the result is the whole count.
    if (!m_leftover.empty())
      return static_cast<long>(count);
  }
  while (collected < count) {
    int readable = ReadableBytes();
    if (readable > 0) {
      std::vector<std::uint8_t> data;
      ReadInto(data);
      std::size_t n = std::min(count - collected, data.size());
      std::memcpy(out + collected, data.data(), n);
      collected += n;
      // ReadInto takes everything readable out of the segments; what does not fit is kept for the
      // next call.
      m_leftover.insert(m_leftover.end(), data.begin() + static_cast<std::ptrdiff_t>(n),
                        data.end());
      if (collected >= count)
        break;
    } else if (readable == 0) {
      // The peer's RST is consumed only if this call has no data. Otherwise the data is returned
      // first and the next call finds the RST and returns 0.
      if (collected == 0) {
        std::vector<std::uint8_t> none;
        ReadInto(none);
      }
      break;
    } else {
      // A partial result is enough: asked for 10 with 4 there, the loop takes 4, pumps once and
      // returns 4 if nothing more came.
      if (collected > 0)
        break;
      // Nothing will come any more once the session is no longer open.
      if (m_state != SESSION_OPEN || !Registered())
        break;
    }
    WaitStep();
  }
  if (collected > 0)
    m_transport.CountReceive(NowSeconds(), collected);
  return static_cast<long>(collected);
}

int ReliableSession::GetPeerName(Endpoint& out) {
  if (m_state != SESSION_OPEN)
    return platform::WSAENOTCONN;
  out = m_peer;
  return 0;
}

int ReliableSession::GetSockName(Endpoint& out) {
  return m_socket->GetSockName(out);
}

int ReliableSession::SetReceiveBufferSize(std::uint64_t size) {
  return m_socket->SetReceiveBufferSize(size);
}

void ReliableSession::OnDatagram(const std::uint8_t* bytes, int count,
                                 const SocketAddress& source) {
  if (count < 0)
    return;
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  std::size_t n = static_cast<std::size_t>(count);
  if (IsListener()) {
    // Children are keyed with connection id 0, so the lookup key must use 0 as well.
    Endpoint from(source, 0);
    std::shared_ptr<ReliableSession> child;
    auto it = m_children->find(from.GetKey());
    if (it != m_children->end()) {
      child = it->second;
    } else {
      // Only an acceptable SYN creates a child, and only below the child limit, so stray datagrams
      // cost no memory. The length test stands before the parameters are parsed.
      if (ClassifySegment(bytes, n) != SEGMENT_SYN || n < SYN_SEGMENT_SIZE ||
          bytes[2] >= SESSION_SEQUENCE_SPACE || !SynSegment(bytes, n).ParametersAcceptable() ||
          m_children->size() >= SESSION_MAX_CHILDREN) {
        return;
      }
      child = CreateChild(from);
    }
    child->ProcessDatagram(bytes, n);
    return;
  }
  // A session talks to its peer only.
  if (m_peer.Address().family == 0 || !m_peer.Address().SameAddressAndPort(source))
    return;
  ProcessDatagram(bytes, n);
}

std::shared_ptr<ReliableSession> ReliableSession::CreateChild(const Endpoint& source) {
  // The child has no owner until it is accepted. It joins the registry but not the socket's user
  // value, so datagrams keep arriving at the listener.
  std::shared_ptr<ReliableSession> child = Make(nullptr, m_socket, this);
  child->m_netManager = GetManager();
  if (Registered()) {
    m_registry->AddSession(child.get());
    child->m_registry = m_registry;
    child->m_registryManager = m_registryManager;
  }
  child->m_peer = Endpoint(source.Address(), 0);
  child->m_state = SESSION_CREATED;
  if (m_children)
    (*m_children)[child->m_peer.GetKey()] = child;
  return child;
}

std::shared_ptr<ReliableSession> ReliableSession::RemoveChild(const Endpoint& source) {
  if (!m_children)
    return nullptr;
  auto it = m_children->find(Endpoint(source.Address(), 0).GetKey());
  if (it == m_children->end())
    return nullptr;
  std::shared_ptr<ReliableSession> child = std::move(it->second);
  m_children->erase(it);
  return child;
}

void ReliableSession::LeaveParent() {
  if (m_parent == nullptr)
    return;
  ReliableSession* parent = m_parent;
  // The map and the queue may hold the last references, so this one keeps the session alive while
  // both are dropped.
  std::shared_ptr<ReliableSession> self = shared_from_this();
  if (parent->m_children) {
    auto it = parent->m_children->find(m_peer.GetKey());
    // The slot is compared with this session, so a newer child stored for the same address is not
    // removed by mistake.
    if (it != parent->m_children->end() && it->second == self)
      parent->m_children->erase(it);
  }
  if (parent->m_acceptQueue)
    std::erase(*parent->m_acceptQueue, self);
}

int ReliableSession::ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) {
  const int rc = Bind(hostOrderAddress, port);
  if (rc != 0)
    return rc;
  return Listen();
}

void ReliableSession::ReleaseFront(Socket& front) {
  // A front that has already been replaced as owner must not end the session.
  if (m_owner == &front)
    ReleaseOwner();
}

void ReliableSession::ReleaseOwner() {
  m_owner = nullptr;
  if (m_state == SESSION_OPEN || m_state == SESSION_SYN_RECEIVED) {
    // Nobody is left to read or close: the peer is told and the session ends.
    m_nonBlocking = true;
    // With m_nonBlocking set, Close returns without waiting for the peer. It is used for a child
    // because it leaves the shared socket open.
    if (m_isChild) {
      Close();
    } else {
      // This RST bypasses the window and the resend list: it goes out once, straight away, even if
      // data is queued.
      m_sendSequence = SequenceSuccessor(m_sendSequence);
      RstSegment rst(static_cast<std::uint8_t>(m_sendSequence));
      TransmitSegment(rst);
    }
  }
}

void ReliableSession::ProcessDatagram(const std::uint8_t* bytes, std::size_t count) {
  SessionSegmentKind kind = ClassifySegment(bytes, count);
  if (kind == SEGMENT_INVALID)
    return;
  // Everything read from the network is checked before it is used.
  if (CarriesSequence(kind) && bytes[2] >= SESSION_SEQUENCE_SPACE)
    return;
  // Byte 0 holds the control bits, byte 2 the sequence number and byte 3 the acknowledged number,
  // which counts only when the ACK bit is set.
  if ((bytes[0] & CONTROL_ACK) && bytes[3] >= SESSION_SEQUENCE_SPACE)
    return;
  if (kind == SEGMENT_SYN &&
      (count < SYN_SEGMENT_SIZE || !SynSegment(bytes, count).ParametersAcceptable()))
    return;
  if (kind == SEGMENT_EAK) {
    // The listed numbers start at byte 4 and end before the last two bytes. One out of range
    // discards the whole segment.
    for (std::size_t i = 4; i < count - 2; ++i) {
      if (bytes[i] >= SESSION_SEQUENCE_SPACE)
        return;
    }
  }
  // Duplicates are counted too. A repeat often means that the acknowledgement was lost, and
  // counting it gets a new one sent.
  if (CarriesSequence(kind))
    ++m_unacknowledgedReceived;
  if (m_keepAliveEnabled)
    m_keepAliveTimer.Restamp();
  switch (kind) {
    case SEGMENT_DATA:
      OnDataSegment(DataSegment(bytes, count));
      break;
    case SEGMENT_SYN:
      OnSynSegment(SynSegment(bytes, count));
      break;
    case SEGMENT_ACK:
      OnAckSegment(AckSegment(bytes, count));
      break;
    case SEGMENT_EAK:
      OnEakSegment(EakSegment(bytes, count));
      break;
    case SEGMENT_RST:
      OnRstSegment(RstSegment(bytes, count));
      break;
    case SEGMENT_NUL:
      OnNulSegment(NulSegment(bytes, count));
      break;
    default:
      break;
  }
}

bool ReliableSession::HasRoom() const {
  // Held segments and unread ones share one limit.
  return static_cast<int>(m_outOfSequence.size() + m_received.size()) < m_receiveLimit;
}

// Keeps the list sorted by circular order, which lets DeliverHeld finish in one pass and makes the
// last number SendEak lists the newest. A duplicate is counted but not stored again.
void ReliableSession::PlaceOutOfSequence(const SessionSegment& s) {
  ++m_outOfSequenceReceived;
  for (auto it = m_outOfSequence.begin(); it != m_outOfSequence.end(); ++it) {
    if ((*it)->m_sequence == s.m_sequence)
      return;
    if (SequenceNewer((*it)->m_sequence, s.m_sequence)) {
      m_outOfSequence.insert(it, s.Clone());
      return;
    }
  }
  m_outOfSequence.push_back(s.Clone());
}

// If 5 was the last in order, 7 is held; when 6 arrives it is queued for reading and DeliverHeld
// moves 7 after it. A segment refused for lack of room does not move m_lastInOrder, so it stays
// unacknowledged and the peer sends it again.
void ReliableSession::OnDataSegment(const SessionSegment& s) {
  int q = s.m_sequence;
  if (SequenceNewer(q, m_lastInOrder)) {
    if (q == SequenceSuccessor(m_lastInOrder)) {
      // With nothing to read, the next segment is taken even at the limit. If held segments alone
      // filled the limit, refusing the missing one would block the session for good.
      if (m_received.empty() || HasRoom()) {
        m_lastInOrder = q;
        m_received.push_back(s.Clone());
        DeliverHeld();
      }
    } else if (HasRoom()) {
      PlaceOutOfSequence(s);
    }
  }
  AcknowledgeRule();
  OnAckSegment(s);
}

// Chooses between reporting gaps now, acknowledging now, or acknowledging when the timer runs out.
// A limit of 0 means at once; with maxCumulativeAcks at 3, the fourth unacknowledged segment
// triggers the ACK.
void ReliableSession::AcknowledgeRule() {
  const SessionParameters& p = m_parameters;
  if (m_outOfSequenceReceived > 0 &&
      (p.maxOutOfSequence == 0 || m_outOfSequenceReceived > p.maxOutOfSequence)) {
    SendEak();
  } else if (m_unacknowledgedReceived > 0 &&
             (p.maxCumulativeAcks == 0 || m_unacknowledgedReceived > p.maxCumulativeAcks)) {
    SendAck();
  } else if (!m_cumulativeAckTimer.Running()) {
    m_cumulativeAckTimer.Start(static_cast<std::uint32_t>(p.cumulativeAckTimeout), 0);
  }
}

void ReliableSession::DeliverHeld() {
  // Held DATA and RST segments that became consecutive are always delivered, whatever made
  // them so; dropping them would lose data the peer will not send again.
  for (auto it = m_outOfSequence.begin(); it != m_outOfSequence.end();) {
    if ((*it)->m_sequence != SequenceSuccessor(m_lastInOrder)) {
      ++it;
      continue;
    }
    m_lastInOrder = (*it)->m_sequence;
    std::unique_ptr<SessionSegment> segment = std::move(*it);
    it = m_outOfSequence.erase(it);
    // A held NUL just fills its place in the numbering; it carries nothing to read.
    if (segment->Kind() == SEGMENT_DATA || segment->Kind() == SEGMENT_RST)
      m_received.push_back(std::move(segment));
  }
}

void ReliableSession::OnSynSegment(const SynSegment& s) {
  int q = s.m_sequence;
  if (m_state == SESSION_CREATED || m_state == SESSION_CLOSED) {
    m_lastInOrder = q;
    m_state = SESSION_SYN_RECEIVED;
    // Applied before the reply is built, so the answering SYN carries the resulting parameters.
    s.ApplyTo(m_parameters);
    m_sendSequence = NextRandomSequence();
    SynSegment reply(static_cast<std::uint8_t>(m_sendSequence), m_parameters);
    reply.SetAck(static_cast<std::uint8_t>(q));
    SendSegment(reply);
  } else if (m_state == SESSION_SYN_SENT) {
    m_lastInOrder = q;
    m_state = SESSION_OPEN;
    // Sent before OnSessionOpen, so the peer gets its acknowledgement ahead of whatever the
    // connected callback sends.
    SendAcknowledgement();
    OnSessionOpen();
  }
  OnAckSegment(s);
}

void ReliableSession::OnAckSegment(const SessionSegment& s) {
  if (!s.HasAck())
    return;
  int a = s.m_acknowledgement;
  // Counts segments sent since the last acknowledgement, so it starts again with this one.
  m_outstanding = 0;
  // The first acknowledgement after our SYN reply completes the handshake on the accepting side.
  if (m_state == SESSION_SYN_RECEIVED) {
    m_state = SESSION_OPEN;
    OnSessionOpen();
  }
  // Acknowledgements are cumulative: 12 removes 10, 11 and 12 and keeps 13.
  m_unacknowledged.remove_if([&](const auto& u) { return !SequenceNewer(u->m_sequence, a); });
  DrainSendQueue();
  if (!m_unacknowledged.empty())
    m_retransmissionTimer.Restamp();
  else
    m_retransmissionTimer.Stop();
}

// The list names segments the peer holds beyond a gap. With 11 to 14 unacknowledged, an
// acknowledgement of 10 and the list 12, 13, the listed two are removed and 11 is sent again. 14
// is newer than the last listed number and may still be on its way, so it just stays.
void ReliableSession::OnEakSegment(const EakSegment& s) {
  const bool hasAck = s.HasAck();
  const int a = s.m_acknowledgement;
  const SegmentPayload& list = s.List();
  auto newerThanAck = [&](int x) { return !hasAck || SequenceNewer(x, a); };
  auto listed = [&](int x) {
    return std::find(list.Data(), list.Data() + list.Size(), static_cast<std::uint8_t>(x)) !=
           list.Data() + list.Size();
  };
  m_unacknowledged.remove_if([&](const auto& u) {
    int x = u->m_sequence;
    return (newerThanAck(x) && listed(x)) || !newerThanAck(x);
  });
  if (list.Size() > 0) {
    int last = list.Data()[list.Size() - 1];
    for (auto& u : m_unacknowledged) {
      // A retransmission can exceed its limit and break the session in the middle of the loop.
      if (m_state == SESSION_CLOSED)
        break;
      if (newerThanAck(u->m_sequence) && SequenceNewer(last, u->m_sequence))
        RetransmitSegment(*u);
    }
  }
  DrainSendQueue();
  OnAckSegment(s);
}

void ReliableSession::OnRstSegment(const SessionSegment& s) {
  if (m_state == SESSION_CONSTRUCTED || m_state == SESSION_CREATED ||
      m_state == SESSION_SYN_RECEIVED || m_state == SESSION_OPEN) {
    m_state = SESSION_CLOSING;
  }
  int q = s.m_sequence;
  // The RST is numbered and queued like data, so a reader gets everything sent before it and then
  // sees the end.
  if (q == SequenceSuccessor(m_lastInOrder) && (m_received.empty() || HasRoom())) {
    m_lastInOrder = q;
    m_received.push_back(s.Clone());
    DeliverHeld();
    SendAcknowledgement();
    OnAckSegment(s);
    return;
  }
  if (SequenceNewer(q, m_lastInOrder) && q != SequenceSuccessor(m_lastInOrder) && HasRoom())
    PlaceOutOfSequence(s);
  AcknowledgeRule();
  OnAckSegment(s);
}

void ReliableSession::OnNulSegment(const SessionSegment& s) {
  int q = s.m_sequence;
  if (q == SequenceSuccessor(m_lastInOrder) && (m_received.empty() || HasRoom())) {
    m_lastInOrder = q;
    DeliverHeld();
    // Answered at once instead of by AcknowledgeRule, and not queued for reading.
    SendAcknowledgement();
    OnAckSegment(s);
    return;
  }
  if (SequenceNewer(q, m_lastInOrder) && q != SequenceSuccessor(m_lastInOrder) && HasRoom())
    PlaceOutOfSequence(s);
  AcknowledgeRule();
  OnAckSegment(s);
}

void ReliableSession::SendSegment(const SessionSegment& s) {
  // The empty-queue test keeps the order: a new segment may not overtake waiting ones. Because of
  // the <=, a maxOutstanding of 3 lets four segments out before an acknowledgement is needed.
  if (m_sendQueue.empty() && static_cast<int>(m_unacknowledged.size()) < m_unacknowledgedLimit &&
      m_outstanding <= m_parameters.maxOutstanding) {
    ++m_outstanding;
    // One copy stays for retransmission and another is sent, so an acknowledgement added on the
    // way out does not alter the stored copy.
    m_unacknowledged.push_back(s.Clone());
    if (!m_retransmissionTimer.Running() && CarriesSequence(s.Kind())) {
      auto rto = static_cast<std::uint32_t>(m_parameters.retransmissionTimeout);
      m_retransmissionTimer.Start(rto, rto);
    }
    std::unique_ptr<SessionSegment> wire = s.Clone();
    // The segment as given keeps its own control bits (a SYN answer carries its ACK).
    wire->m_controlBits = s.m_controlBits;
    wire->m_acknowledgement = s.m_acknowledgement;
    TransmitSegment(*wire);
    return;
  }
  m_sendQueue.push_back(s.Clone());
}

void ReliableSession::DrainSendQueue() {
  // The same window test as in SendSegment; the two have to change together.
  while (!m_sendQueue.empty() &&
         static_cast<int>(m_unacknowledged.size()) < m_unacknowledgedLimit &&
         m_outstanding <= m_parameters.maxOutstanding) {
    m_unacknowledged.push_back(std::move(m_sendQueue.front()));
    m_sendQueue.pop_front();
    ++m_outstanding;
    SessionSegment& s = *m_unacknowledged.back();
    if (!m_retransmissionTimer.Running() && CarriesSequence(s.Kind())) {
      auto rto = static_cast<std::uint32_t>(m_parameters.retransmissionTimeout);
      m_retransmissionTimer.Start(rto, rto);
    }
    TransmitSegment(s);
  }
}

void ReliableSession::PiggybackAck(SessionSegment& s) {
  SessionSegmentKind kind = s.Kind();
  if (kind != SEGMENT_DATA && kind != SEGMENT_RST && kind != SEGMENT_NUL)
    return;
  // The outgoing segment carries the acknowledgement, so the count is reset and no separate ACK is
  // due.
  if (m_unacknowledgedReceived > 0) {
    m_unacknowledgedReceived = 0;
    s.SetAck(static_cast<std::uint8_t>(m_lastInOrder));
  } else if (s.HasAck()) {
    // A segment that waited in the queue, or goes out again, must not carry the
    // acknowledgement of the moment it was made: once the peer's numbers have moved half
    // the circle on, that old value would acknowledge segments never received.
    s.m_acknowledgement = static_cast<std::uint8_t>(m_lastInOrder);
  }
}

void ReliableSession::ReportConnectTimeout(std::int64_t elapsedSeconds) {
  if (m_nonBlocking && m_owner != nullptr && m_transport.m_connectTimeoutCallback) {
    m_transport.m_connectTimeoutCallback(m_owner, elapsedSeconds);
  }
}

void ReliableSession::TransmitSegment(SessionSegment& s) {
  SessionSegmentKind kind = s.Kind();
  PiggybackAck(s);
  // Sent data already shows the peer that this side is alive, so the next NUL is put off.
  if (kind == SEGMENT_DATA || kind == SEGMENT_RST)
    m_nullSegmentTimer.Restamp();
  std::uint8_t buffer[SESSION_SEND_BUFFER] = {};
  if (!s.WriteSegment(buffer, sizeof buffer))
    return;
  if (m_socket && m_socket->GetStatus() != 7)
    m_socket->SendTo(buffer, s.WireLength(), m_peer);
}

void ReliableSession::RetransmitSegment(SessionSegment& s) {
  // A limit of 0 means no limit. With 3, a segment is sent again three times and the fourth
  // attempt breaks the session.
  if (m_parameters.maxRetransmissions > 0 &&
      ++s.m_retransmissionCount > m_parameters.maxRetransmissions) {
    BreakSession();
    return;
  }
  TransmitSegment(s);
}

void ReliableSession::SendAck() {
  if (m_unacknowledgedReceived <= 0)
    return;
  m_unacknowledgedReceived = 0;
  AckSegment ack(static_cast<std::uint8_t>(SequenceSuccessor(m_lastInOrder)),
                 static_cast<std::uint8_t>(m_lastInOrder));
  // Sent directly and not stored for resending. If it is lost, the peer repeats its segment and
  // that brings another acknowledgement.
  TransmitSegment(ack);
}

void ReliableSession::SendEak() {
  if (m_outOfSequence.empty())
    return;
  m_unacknowledgedReceived = 0;
  m_outOfSequenceReceived = 0;
  std::vector<std::uint8_t> list;
  for (const auto& s : m_outOfSequence)
    list.push_back(s->m_sequence);
  EakSegment eak(static_cast<std::uint8_t>(SequenceSuccessor(m_lastInOrder)),
                 static_cast<std::uint8_t>(m_lastInOrder), list.data(), list.size(), true);
  TransmitSegment(eak);
}

void ReliableSession::SendAcknowledgement() {
  if (!m_outOfSequence.empty())
    SendEak();
  else
    SendAck();
}

void ReliableSession::OnSessionOpen() {
  // A session opens once; on a repeat only the timers are restamped.
  if (m_connected) {
    m_nullSegmentTimer.Restamp();
    m_keepAliveTimer.Restamp();
    return;
  }
  m_connected = true;
  auto nul = static_cast<std::uint32_t>(m_parameters.nullSegmentTimeout);
  // With a first interval of 0 the timer fires at its first check, then once per period.
  m_nullSegmentTimer.Start(0, nul);
  if (m_keepAliveEnabled)
    m_keepAliveTimer.Start(6 * nul, 6 * nul);
  if (m_isChild) {
    if (m_parent != nullptr)
      m_parent->OnChildConnected(shared_from_this());
  } else if (m_nonBlocking && m_owner != nullptr && m_transport.m_connectedCallback) {
    m_transport.m_connectedCallback(m_owner, 0);
  }
}

void ReliableSession::OnChildConnected(const std::shared_ptr<ReliableSession>& child) {
  if (m_nonBlocking) {
    auto front = std::make_unique<Socket>(SOCKET_MODE_SESSION);
    child->m_owner = front.get();
    front->SetSession(child);
    front->AttachToNetManager(GetManager());
    if (m_owner != nullptr && m_transport.m_acceptedCallback)
      m_transport.m_acceptedCallback(m_owner, std::move(front));
    // Without a taker the front goes now, which closes the child.
    return;
  }
  if (m_acceptQueue && m_acceptQueue->size() < SESSION_MAX_ACCEPT_QUEUE) {
    m_acceptQueue->push_back(child);
  } else {
    // Keeps Close from waiting: this runs while a datagram is being handled, and a wait would pump
    // the manager from inside it.
    child->m_nonBlocking = true;
    child->Close();
  }
}

void ReliableSession::OnSessionClosed() {
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  // Out of the parent's map, a later SYN from the same address creates a new child.
  if (m_isChild)
    LeaveParent();
  if (m_nonBlocking && m_owner != nullptr && m_transport.m_closedCallback) {
    if (m_transport.m_closedCallback(m_owner)) {
      // The callback handed its front over: it goes now.
      std::unique_ptr<Socket> adopted(m_owner);
    }
  }
}

void ReliableSession::StopTimers() {
  m_connectCloseTimer.Stop();
  m_cumulativeAckTimer.Stop();
  m_retransmissionTimer.Stop();
  m_keepAliveTimer.Stop();
  m_nullSegmentTimer.Stop();
}

// Ends the session without telling the peer. The state is set before the callback, which therefore
// sees a closed session. m_unacknowledged is left as it is because callers may be looping over it.
void ReliableSession::BreakSession() {
  StopTimers();
  if (!m_isChild)
    CloseSocketFront();
  m_state = SESSION_CLOSED;
  OnSessionClosed();
}

void ReliableSession::EndSession() {
  BreakSession();
}

void ReliableSession::StartClose() {
  m_nullSegmentTimer.Stop();
  m_keepAliveTimer.Stop();
  m_state = SESSION_CLOSING;
  // The wait for outstanding acknowledgements is bounded: a null-segment timeout of 2000 ms gives
  // 4000 ms. The retransmission timer keeps running, so a lost RST can still be sent again.
  m_connectCloseTimer.Start(2u * static_cast<std::uint32_t>(m_parameters.nullSegmentTimeout), 0);
  if (!m_nonBlocking) {
    while (m_state != SESSION_CLOSED && Registered())
      WaitStep();
  }
}

int ReliableSession::Close() {
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  if (m_closing)
    return -1;
  m_closing = true;
  if (IsListener()) {
    // Closing a child can remove it from m_children, so the loop runs over a copy.
    std::vector<std::shared_ptr<ReliableSession>> children;
    for (auto& [key, child] : *m_children)
      children.push_back(child);
    for (auto& child : children)
      child->Close();
    return 0;
  }
  switch (m_state) {
    case SESSION_SYN_RECEIVED:
    case SESSION_OPEN:
      // The RST takes the number after the last data, which makes the peer read that data first.
      m_sendSequence = SequenceSuccessor(m_sendSequence);
      SendSegment(RstSegment(static_cast<std::uint8_t>(m_sendSequence)));
      StartClose();
      break;
    case SESSION_CLOSING:
      // The peer's RST came first and no close is under way. Clearing the unacknowledged segments
      // lets Update finish on its next pass.
      if (!m_connectCloseTimer.Running()) {
        m_unacknowledged.clear();
        StartClose();
      }
      break;
    case SESSION_SYN_SENT:
      // Leaving this state also ends the wait loop of a blocking Connect.
      m_state = SESSION_CLOSED;
      if (m_isChild)
        LeaveParent();
      break;
    default:
      StopTimers();
      if (!m_isChild)
        CloseSocketFront();
      m_state = SESSION_CLOSED;
      if (m_isChild)
        LeaveParent();
      break;
  }
  return 0;
}

int ReliableSession::Update() {
  std::shared_ptr<ReliableSession> keep = shared_from_this();
  if (m_state == SESSION_SYN_SENT && m_connectCloseTimer.Check()) {
    m_connectCloseTimer.Stop();
    ReportConnectTimeout(m_transport.m_connectTimeout);
    m_state = SESSION_CLOSED;
    return 0;
  }
  // Closing finishes when the peer has acknowledged everything or the time is up, whichever comes
  // first.
  if (m_state == SESSION_CLOSING && m_connectCloseTimer.Running() &&
      (m_unacknowledged.empty() || m_connectCloseTimer.Check())) {
    EndSession();
    return 0;
  }
  if ((m_state == SESSION_OPEN || m_state == SESSION_CLOSING) && m_nonBlocking) {
    // 0 also counts: it means the peer's RST is next, and the callback gets a length of 0 as the
    // end of the stream.
    if (ReadableBytes() >= 0) {
      std::vector<std::uint8_t> data;
      std::size_t n = ReadInto(data);
      // Gives the callback a valid pointer even when the length is 0.
      if (data.empty())
        data.push_back(0);
      m_transport.CountReceive(NowSeconds(), n);
      if (m_owner != nullptr && m_transport.m_dataCallback) {
        m_transport.m_dataCallback(m_owner, data.data(), static_cast<int>(n));
      }
    }
  }
  // Tested after the data callback, which may have closed the session.
  if (m_state < SESSION_SYN_RECEIVED || m_state > SESSION_CLOSING)
    return 0;
  // Check comes first so the timer is restarted even when no NUL is needed. Unacknowledged
  // segments already probe the peer through their retransmission.
  if (m_nullSegmentTimer.Check() && m_unacknowledged.empty()) {
    m_sendSequence = SequenceSuccessor(m_sendSequence);
    SendSegment(NulSegment(static_cast<std::uint8_t>(m_sendSequence)));
  }
  if (m_retransmissionTimer.Check()) {
    for (auto& u : m_unacknowledged) {
      if (m_state == SESSION_CLOSED)
        break;
      RetransmitSegment(*u);
    }
  }
  if (m_state == SESSION_CLOSED)
    return 0;
  if (m_cumulativeAckTimer.Check())
    SendAcknowledgement();
  // Each valid segment received restamps this timer, so it fires only after a full interval of
  // silence.
  if (m_keepAliveTimer.Check())
    EndSession();
  return 0;
}

// Sums the data before the first RST and returns 0 if the RST is next or -1 if there is nothing.
// Segments of 3 and 4 bytes followed by an RST give 7, and 0 once those are read.
int ReliableSession::ReadableBytes() const {
  int sum = 0;
  for (const auto& s : m_received) {
    if (s->Kind() == SEGMENT_DATA) {
      sum += static_cast<int>(static_cast<const DataSegment&>(*s).Payload().Size());
    } else if (s->Kind() == SEGMENT_RST) {
      if (sum == 0)
        return 0;
      break;
    }
  }
  return sum > 0 ? sum : -1;
}

std::size_t ReliableSession::ReadInto(std::vector<std::uint8_t>& out) {
  std::size_t copied = 0;
  for (auto it = m_received.begin(); it != m_received.end();) {
    if ((*it)->Kind() == SEGMENT_DATA) {
      const SegmentPayload& p = static_cast<const DataSegment&>(**it).Payload();
      out.insert(out.end(), p.Data(), p.Data() + p.Size());
      copied += p.Size();
      it = m_received.erase(it);
    } else {
      // An RST behind data stays queued, so the next read finds it alone and reports the end.
      if ((*it)->Kind() == SEGMENT_RST && copied == 0)
        m_received.erase(it);
      break;
    }
  }
  return copied;
}

}  // namespace orvyn::net
