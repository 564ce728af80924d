#pragma once

#include <memory>

namespace orvyn::net {

class SocketPoller;
class ReliableUdpManager;
class SessionRegistry;

// The manager of the socket layer. Nothing in the layer runs by itself: whoever uses it pumps
// Update, and the blocking operations of the reliable transports pump it while they wait.
// Startup and Shutdown keep a use count; the process-wide instance lives between the first
// Startup and the matching last Shutdown.
class NetManager {
 public:
  NetManager();
  ~NetManager();
  NetManager(const NetManager&) = delete;
  NetManager& operator=(const NetManager&) = delete;

  static int Startup();
  static int Shutdown();
  // The process-wide instance, null while stopped.
  static NetManager* Instance();
  static int UseCount();
  // Whether the manager still exists (objects that outlive a manager must not reach into it).
  static bool IsAlive(const NetManager* manager);

  SocketPoller* GetPoller();
  ReliableUdpManager* GetReliableUdpManager();
  SessionRegistry* GetSessionRegistry();
  bool HasPoller() const { return m_poller != nullptr; }
  bool HasReliableUdpManager() const { return m_reliableUdpManager != nullptr; }
  bool HasSessionRegistry() const { return m_sessionRegistry != nullptr; }

  // Polls the sockets, then steps the reliable-UDP manager and the session registry; the
  // result is the poll's (0 while there is no poller).
  int Update();
  void StopPoller();

 private:
  std::unique_ptr<SocketPoller> m_poller;
  std::unique_ptr<ReliableUdpManager> m_reliableUdpManager;
  std::unique_ptr<SessionRegistry> m_sessionRegistry;
};

// Startup when the use count is 0.
void EnsureNetManager();
// Update of the process-wide manager when one exists; 0 otherwise.
int PumpNetManager();

bool InitSocketGlobals();
bool ReleaseSocketGlobals();
bool SocketGlobalsInitialised();

const char* SocketErrorName(int code);
int GetLastSocketError();

}  // namespace orvyn::net
