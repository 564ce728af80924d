/*
 * Declares a byte-stream session with segment lists for both directions, five timers and an
 * integer state. Datagrams enter through OnDatagram, and private handlers exist for data, SYN,
 * ACK, EAK, RST and NUL segments. One class serves as listener and as child: a listener holds its
 * children by shared pointer, while the links from a session to its parent, owner and manager are
 * plain pointers. Those plain links keep nothing alive, so they have to be cut before their target
 * goes away.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "net/socket/endpoint.h"
#include "net/socket/interval_timer.h"
#include "net/socket/session_segment.h"
#include "net/socket/socket_implementation.h"
#include "net/socket/transport_base.h"

namespace orvyn::net {

class Socket;
class NetManager;

// The values are plain ints because m_state is an int and SetSessionState takes one.
enum SessionState : int {
  SESSION_CONSTRUCTED = 0,
  SESSION_CREATED = 1,
  SESSION_SYN_RECEIVED = 2,
  SESSION_SYN_SENT = 3,
  SESSION_OPEN = 4,
  SESSION_CLOSING = 5,
  SESSION_CLOSED = 6,
};

// Children a listener keeps, and children waiting in a blocking listener's accept queue.
inline constexpr std::size_t SESSION_MAX_CHILDREN = 64;
inline constexpr std::size_t SESSION_MAX_ACCEPT_QUEUE = 64;
inline constexpr std::size_t SESSION_SEND_BUFFER = 8192;

// A reliable, ordered byte stream over its own UDP socket, speaking session segments with
// negotiated parameters, sequence numbers modulo 255 and five interval timers.
class ReliableSession : public SocketImplementation,
                        public std::enable_shared_from_this<ReliableSession> {
 public:
  // socket: the UDP front to share (children), or null to make one. parent: the listener.
  static std::shared_ptr<ReliableSession> Make(Socket* owner, std::shared_ptr<Socket> socket,
                                               ReliableSession* parent);
  // Callers go through Make, since shared_from_this works only on an object that a shared_ptr
  // already owns.
  ReliableSession(Socket* owner, std::shared_ptr<Socket> socket, ReliableSession* parent);
  virtual ~ReliableSession();
  ReliableSession(const ReliableSession&) = delete;
  ReliableSession& operator=(const ReliableSession&) = delete;

  virtual int SetNonBlocking(NetManager* manager);
  int GetStatus() const override;
  int Create(int type) override;
  int Close() override;
  virtual int Listen();
  virtual int Bind(std::uint32_t address, std::uint16_t port);
  virtual int Accept(Socket& newFront);
  int Connect(const Endpoint& peer) override;
  long Send(const void* bytes, std::size_t count) override;
  long Receive(void* buffer, std::size_t count) override;
  int GetPeerName(Endpoint& out) override;
  int GetSockName(Endpoint& out) override;
  int SetReceiveBufferSize(std::uint64_t size) override;

  // The front's side.
  int ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) override;
  // Accept is virtual, so a subclass that overrides it also changes what the front gets here.
  int AcceptFront(Socket& newFront) override { return Accept(newFront); }
  int AttachToNetManager(NetManager* manager) override { return SetNonBlocking(manager); }
  void ReleaseFront(Socket& front) override;

  int Update();
  void OnDatagram(const std::uint8_t* bytes, int count, const SocketAddress& source);
  std::shared_ptr<ReliableSession> CreateChild(const Endpoint& source);
  std::shared_ptr<ReliableSession> RemoveChild(const Endpoint& source);
  // The owning front is going away.
  void ReleaseOwner();
  // Helpers of the session's own steps, callable on their own.
  void PiggybackAck(SessionSegment& s);
  // Stores the number and nothing more: no range check, no timer change and no callback, so the
  // caller has to see to those itself.
  void SetSessionState(int state) { m_state = state; }
  void ReportConnectTimeout(std::int64_t elapsedSeconds);
  void StopTimers();
  void SendAcknowledgement();
  NetManager* GetManager();

  TransportBase& Transport() override { return m_transport; }
  Socket* GetOwner() const { return m_owner; }
  int GetState() const { return m_state; }
  // The role depends on the map existing, not on its size or on m_state: a listener with no
  // children yet still answers true.
  bool IsListener() const { return m_children != nullptr; }
  bool IsChild() const { return m_isChild; }
  const SessionParameters& Parameters() const { return m_parameters; }
  SessionParameters& Parameters() { return m_parameters; }
  // Returns a reference to the member itself, so copy it if the socket must outlive a call that
  // could reset the session's pointer.
  const std::shared_ptr<Socket>& GetSocket() const { return m_socket; }
  int GetSendSequence() const { return m_sendSequence; }
  int GetLastInOrder() const { return m_lastInOrder; }
  std::size_t UnacknowledgedCount() const { return m_unacknowledged.size(); }
  std::size_t SendQueueCount() const { return m_sendQueue.size(); }
  std::size_t OutOfSequenceCount() const { return m_outOfSequence.size(); }
  // A result of 0 means either a listener without children or no listener; IsListener tells the
  // two apart.
  std::size_t ChildCount() const { return m_children ? m_children->size() : 0; }
  std::size_t AcceptQueueCount() const { return m_acceptQueue ? m_acceptQueue->size() : 0; }
  // Changes the flag alone; m_keepAliveTimer is neither started nor stopped here.
  void SetKeepAliveEnabled(bool enabled) { m_keepAliveEnabled = enabled; }

 private:
  void RegisterSession();
  void ProcessDatagram(const std::uint8_t* bytes, std::size_t count);
  void OnDataSegment(const SessionSegment& s);
  bool HasRoom() const;
  void PlaceOutOfSequence(const SessionSegment& s);
  void AcknowledgeRule();
  void DeliverHeld();
  void OnSynSegment(const SynSegment& s);
  void OnAckSegment(const SessionSegment& s);
  void OnEakSegment(const EakSegment& s);
  void OnRstSegment(const SessionSegment& s);
  void OnNulSegment(const SessionSegment& s);
  void SendSegment(const SessionSegment& s);
  void DrainSendQueue();
  void TransmitSegment(SessionSegment& s);
  void RetransmitSegment(SessionSegment& s);
  void SendAck();
  void SendEak();
  void OnSessionOpen();
  void OnChildConnected(const std::shared_ptr<ReliableSession>& child);
  void OnSessionClosed();
  void BreakSession();
  void StartClose();
  void EndSession();
  int ReadableBytes() const;
  std::size_t ReadInto(std::vector<std::uint8_t>& out);
  void CloseSocketFront();
  void WaitStep();
  bool Registered() const;
  void LeaveParent();
  int NextRandomSequence();

  TransportBase m_transport;
  Socket* m_owner;
  std::shared_ptr<Socket> m_socket;
  // Not an owning pointer: the parent's map already owns the child, and a shared pointer back
  // would form a cycle that is never freed.
  ReliableSession* m_parent;
  int m_state = SESSION_CONSTRUCTED;
  bool m_nonBlocking = false;
  Endpoint m_peer;
  bool m_closing = false;
  bool m_connected = false;
  SessionParameters m_parameters;
  int m_sendSequence = 0;
  int m_lastInOrder = 0;
  int m_unacknowledgedReceived = 0;
  int m_outOfSequenceReceived = 0;
  int m_outstanding = 0;
  IntervalTimer m_nullSegmentTimer;
  IntervalTimer m_retransmissionTimer;
  IntervalTimer m_cumulativeAckTimer;
  IntervalTimer m_keepAliveTimer;
  IntervalTimer m_connectCloseTimer;
  bool m_keepAliveEnabled = true;
  // Each segment in these four lists has a single owner, so going from one list to another means
  // moving the pointer, after which the old entry is null.
  std::list<std::unique_ptr<SessionSegment>> m_unacknowledged;
  std::list<std::unique_ptr<SessionSegment>> m_sendQueue;
  std::list<std::unique_ptr<SessionSegment>> m_outOfSequence;
  std::list<std::unique_ptr<SessionSegment>> m_received;
  // This limit, m_receiveLimit and m_isChild have no default here, unlike the counters above, so
  // the constructor has to set them before they are read.
  int m_unacknowledgedLimit;
  int m_receiveLimit;
  std::vector<std::uint8_t> m_leftover;
  // Null and empty are different: null means that there is no queue at all, and AcceptQueueCount
  // reports 0 for both.
  std::unique_ptr<std::deque<std::shared_ptr<ReliableSession>>> m_acceptQueue;
  // Erasing an entry drops the listener's hold on that child, which dies then if nobody else
  // shares it.
  std::unique_ptr<std::map<std::uint64_t, std::shared_ptr<ReliableSession>>> m_children;
  bool m_isChild;
  NetManager* m_netManager = nullptr;
  // Writing class here also declares the name in this namespace, so a pointer needs no include;
  // using the object does.
  class SessionRegistry* m_registry = nullptr;
  NetManager* m_registryManager = nullptr;
};

}  // namespace orvyn::net
