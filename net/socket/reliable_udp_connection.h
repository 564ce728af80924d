#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>

#include "net/socket/endpoint.h"
#include "net/socket/reliable_udp_packet.h"
#include "net/socket/socket_implementation.h"
#include "net/socket/transport_base.h"
#include "net/socket/transport_time_stamp.h"

namespace orvyn::net {

class Socket;
class NetManager;
class ReliableUdpPort;

enum ReliableUdpState : int {
  STATE_NONE = 0,
  STATE_CREATE = 1,
  STATE_SYN_SENT = 2,
  STATE_SYN_RECEIVED = 3,
  STATE_CONNECTING = 4,
  STATE_ESTABLISHED = 5,
  STATE_FIN_WAIT_1 = 6,
  STATE_FIN_WAIT_2 = 7,
  STATE_CLOSE_WAIT = 8,
  STATE_CLOSING = 9,
  STATE_LAST_ACK = 10,
  STATE_TIME_WAIT = 11,
  STATE_CLOSED = 12,
  STATE_ERROR = 13,
};

// "" for a value outside the table.
const char* ReliableUdpStateName(int state);

// Every state change is printed as "setState:<name>"; an observer (tests) sees it as well.
using StateTraceObserver = std::function<void(const void* connection, int state)>;
void SetStateTraceObserver(StateTraceObserver observer);

inline constexpr int CONNECTION_MODE_LISTENING = 2;
inline constexpr int ERR_RUDP_RETRANSMISSION_LIMIT = 1001;
inline constexpr int RUDP_CONNECT_IN_PROGRESS = 1000;
inline constexpr int RUDP_WINDOW_SLOTS = 64;
// Packets in flight are kept well under half the 64 sequence numbers: an acknowledgement that
// arrives late (reordered behind a newer one) must never read as acknowledging the next cycle, or
// unsent-to-the-peer packets would be dropped from the window. With 16 a late acknowledgement
// would have to be three full windows old before it could alias; the receive window stays 32.
inline constexpr int RUDP_MAX_IN_FLIGHT = 16;
inline constexpr int RUDP_RECEIVE_WINDOW = 32;
inline constexpr std::uint32_t RUDP_SYN_TIMEOUT_MS = 500;
inline constexpr std::uint32_t RUDP_DATA_TIMEOUT_MS = 200;
// Retransmission time-outs stop doubling here.
inline constexpr std::uint32_t RUDP_MAX_TIMEOUT_MS = 3200;
inline constexpr int RUDP_MAX_SYN_RETRIES = 10;
// Transmissions of one SYNACK, DATA or FIN packet after the first before the peer is given up.
inline constexpr int RUDP_MAX_RETRIES = 12;
inline constexpr std::uint32_t RUDP_ACK_DELAY_MS = 100;
inline constexpr std::uint32_t RUDP_CLOSE_LINGER_MS = 200;
// FIN_WAIT_1, FIN_WAIT_2 and CLOSING end after this long without reaching TIME_WAIT.
inline constexpr std::uint32_t RUDP_FIN_WAIT_TIMEOUT_MS = 30000;
inline constexpr std::size_t RUDP_MAX_CHILDREN = 64;
inline constexpr std::size_t RUDP_MAX_INCOMING = 1024;

// A connection-oriented, reliable, ordered transport of byte messages over a shared UDP port.
class ReliableUdpConnection : public SocketImplementation,
                              public std::enable_shared_from_this<ReliableUdpConnection> {
 public:
  explicit ReliableUdpConnection(Socket* owner);
  virtual ~ReliableUdpConnection();
  ReliableUdpConnection(const ReliableUdpConnection&) = delete;
  ReliableUdpConnection& operator=(const ReliableUdpConnection&) = delete;

  virtual int SetNonBlocking(NetManager* manager);
  virtual int Release();
  int GetStatus() const override;
  int Create(int type) override;
  int Close() override;
  virtual int Listen();
  virtual int Bind(std::uint32_t address, std::uint16_t port);
  virtual int Accept(const std::shared_ptr<ReliableUdpConnection>& child);
  int Connect(const Endpoint& peer) override;
  long Send(const void* bytes, std::size_t count) override;
  long Receive(void* buffer, std::size_t size) override;
  int GetPeerName(Endpoint& out) override;
  int GetSockName(Endpoint& out) override;
  int SetReceiveBufferSize(std::uint64_t size) override;

  // The front's side.
  int ListenOn(std::uint32_t hostOrderAddress, std::uint16_t port) override;
  int AcceptFront(Socket& newFront) override;
  int AttachToNetManager(NetManager* manager) override { return SetNonBlocking(manager); }
  void ReleaseFront(Socket&) override { Release(); }

  // -1 when finished, 1 when a packet was handled or the connection blocks, 0 otherwise.
  int Update();
  bool CheckTimeouts();
  void OnPoll();
  void EnqueueIncoming(const PacketHolder& packet);
  void AddChild(ReliableUdpConnection* child);
  bool NeedsService() const;
  void AnswerSyn();
  void RecordSend(std::int64_t time, std::uint64_t bytes) { m_transport.CountSend(time, bytes); }
  void RecordReceive(std::int64_t time, std::uint64_t bytes) {
    m_transport.CountReceive(time, bytes);
  }

  TransportBase& Transport() override { return m_transport; }
  int GetState() const { return m_state; }
  bool IsListening() const { return m_mode == CONNECTION_MODE_LISTENING; }
  bool IsNonBlocking() const { return m_nonBlocking; }
  const Endpoint& GetPeer() const { return m_peer; }
  std::uint16_t GetConnectionId() const { return m_connectionId; }
  int GetLastError() const { return m_lastError; }
  Socket* GetOwner() const { return m_owner; }
  int GetLocalPort() const { return m_localPort; }
  const std::shared_ptr<ReliableUdpPort>& GetPort() const { return m_port; }
  std::size_t ChildCount() const { return m_children.size(); }
  int InFlight() const { return m_inFlight; }
  std::size_t PendingCount() const { return m_pendingSends.size(); }
  std::uint32_t SlotTimeoutMs(int sequence) const {
    return m_retransmissionTimeouts[sequence & 63];
  }

 private:
  NetManager* Manager();
  int Register(int portNumber);
  void SetState(int state);
  void DrawConnectionId();
  long SendPacket(std::uint8_t type, int sequence, const std::uint8_t* bytes, std::size_t count);
  long TransmitPacket(const PacketHolder& packet);
  void DrainPending();
  void ProcessIncoming(const PacketHolder& packet);
  void ActOnInOrder(const PacketHolder& packet);
  void ReleaseSlot(int sequence);
  void PassAcknowledged(int acknowledgement);
  void RetransmissionScan();
  void Fail();
  void SynAckStep(const PacketHolder& packet);
  void DataStep(const PacketHolder& packet);
  void FinStep(const PacketHolder& packet);
  void NotifyClosed();
  int AcceptNonBlocking();
  void AcceptPeer(const std::shared_ptr<ReliableUdpConnection>& child, const PacketHolder& syn);
  void DetachFromParent();
  bool PeerStreamEnded() const;
  void WaitStep();

  TransportBase m_transport;
  std::shared_ptr<ReliableUdpPort> m_port;
  NetManager* m_netManager = nullptr;
  int m_mode = 0;
  int m_state = STATE_NONE;
  int m_localPort = 0;
  Endpoint m_peer;
  bool m_nonBlocking = false;
  std::uint16_t m_connectionId = 0;
  int m_lastError = 0;
  int m_synRetryCount = 0;
  Socket* m_owner;
  std::uint64_t m_receiveBufferSize = 4096;
  ReliableUdpConnection* m_parent = nullptr;
  std::set<ReliableUdpConnection*> m_children;
  std::array<PacketHolder, RUDP_WINDOW_SLOTS> m_receiveWindow;
  std::array<PacketHolder, RUDP_WINDOW_SLOTS> m_sendWindow;
  std::array<TimeStamp, RUDP_WINDOW_SLOTS> m_sendStamps;
  std::array<std::uint32_t, RUDP_WINDOW_SLOTS> m_retransmissionTimeouts{};
  std::array<int, RUDP_WINDOW_SLOTS> m_retryCounts{};
  std::uint8_t m_nextSendSequence = 0;
  std::uint8_t m_oldestUnacknowledged = 0;
  int m_inFlight = 0;
  std::uint8_t m_nextExpected = 0;
  std::uint8_t m_receiveLimit = RUDP_RECEIVE_WINDOW;
  bool m_nakSent = false;
  bool m_endOfStreamReported = false;
  bool m_peerFinished = false;
  bool m_outOfOrderHeld = false;
  TimeStamp m_ackTimer;
  TimeStamp m_closeTimer;
  TimeStamp m_finWaitTimer;
  std::deque<PacketHolder> m_pendingSends;
  std::deque<PacketHolder> m_incoming;
  std::deque<PacketHolder> m_receivedData;
  std::size_t m_receivedOffset = 0;  // bytes of the first received packet already returned
};

}  // namespace orvyn::net
