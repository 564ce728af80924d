/*
 * Keeps the process-wide NetManager alive while its use count is above 0 and steps the parts it
 * owns: poller, reliable-UDP manager and session registry. The parts are created on first request,
 * and Update steps those that exist. A separate set of live managers lets objects holding a plain
 * manager pointer ask whether it is still valid before using it.
 */
#include "net/socket/net_manager.h"

#include <mutex>
#include <set>

#include "net/socket/reliable_udp_manager.h"
#include "net/socket/session_registry.h"
#include "net/socket/socket_poller.h"
#include "platform/sockets/socket_library.h"
#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

namespace {

std::mutex g_startupLock;
NetManager* g_instance = nullptr;
std::unique_ptr<NetManager> g_instanceOwner;
int g_useCount = 0;
bool g_socketGlobals = false;
std::set<const NetManager*> g_liveManagers;

// The socket globals are set for the whole life of the program, as a static initialiser and its
// exit handler would.
struct SocketGlobalsLifetime {
  SocketGlobalsLifetime() { InitSocketGlobals(); }
  ~SocketGlobalsLifetime() { ReleaseSocketGlobals(); }
} g_socketGlobalsLifetime;

}  // namespace

NetManager::NetManager() {
  g_liveManagers.insert(this);
}

bool NetManager::IsAlive(const NetManager* manager) {
  return manager != nullptr && g_liveManagers.count(manager) != 0;
}

NetManager::~NetManager() {
  // Comes first, so sessions destroyed or closed during the teardown see IsAlive return false and
  // keep away from the registry that is going.
  g_liveManagers.erase(this);
  m_sessionRegistry.reset();
  m_reliableUdpManager.reset();
  m_poller.reset();
}

int NetManager::Startup() {
  std::lock_guard lock(g_startupLock);
  // Just the first use starts the socket library and builds the manager; later calls only raise
  // the count.
  if (g_useCount++ == 0) {
    // Version 2.0; a failed start shows itself in the first socket call.
    platform::StartSocketLibrary(0x0002);
    g_instanceOwner = std::make_unique<NetManager>();
    g_instance = g_instanceOwner.get();
  }
  return 0;
}

int NetManager::Shutdown() {
  std::unique_ptr<NetManager> doomed;
  {
    std::lock_guard lock(g_startupLock);
    // A Shutdown without a matching Startup changes nothing: the count never goes below 0.
    if (g_useCount == 0)
      return 0;
    // Three Startups need three Shutdowns: the first two end here, the third goes on to the
    // teardown.
    if (--g_useCount != 0)
      return 0;
    // Ownership leaves under the lock, but the teardown runs after it is released. Closing sockets
    // may call back into code that asks for UseCount, which takes the same non-recursive mutex.
    doomed = std::move(g_instanceOwner);
    g_instance = nullptr;
  }
  // The manager is torn down while it can still be reached by the sockets it closes.
  g_instance = doomed.get();
  // Sockets are closed while Instance still returns the manager. It is deleted afterwards, and the
  // socket library stops last because the teardown may still need it.
  doomed->StopPoller();
  g_instance = nullptr;
  doomed.reset();
  platform::StopSocketLibrary();
  return 0;
}

NetManager* NetManager::Instance() {
  return g_instance;
}

int NetManager::UseCount() {
  std::lock_guard lock(g_startupLock);
  return g_useCount;
}

// The manager keeps ownership; the returned pointer is valid as long as the manager is. The two
// getters below work the same way.
SocketPoller* NetManager::GetPoller() {
  if (!m_poller)
    m_poller = std::make_unique<SocketPoller>();
  return m_poller.get();
}

ReliableUdpManager* NetManager::GetReliableUdpManager() {
  if (!m_reliableUdpManager)
    m_reliableUdpManager = std::make_unique<ReliableUdpManager>(this);
  return m_reliableUdpManager.get();
}

SessionRegistry* NetManager::GetSessionRegistry() {
  if (!m_sessionRegistry)
    m_sessionRegistry = std::make_unique<SessionRegistry>(this);
  return m_sessionRegistry.get();
}

int NetManager::Update() {
  // Tests the member instead of calling the getter, so an update does not create a poller nobody
  // asked for.
  int rc = m_poller ? m_poller->PollSockets() : 0;
  if (m_reliableUdpManager)
    m_reliableUdpManager->Update();
  if (m_sessionRegistry)
    m_sessionRegistry->Update();
  return rc;
}

void NetManager::StopPoller() {
  if (m_poller)
    m_poller->CloseAll();
}

// Repeated calls add no further use while the count is above 0.
void EnsureNetManager() {
  if (NetManager::UseCount() == 0)
    NetManager::Startup();
}

int PumpNetManager() {
  NetManager* m = NetManager::Instance();
  return m != nullptr ? m->Update() : 0;
}

bool InitSocketGlobals() {
  g_socketGlobals = true;
  return true;
}

bool ReleaseSocketGlobals() {
  if (g_socketGlobals)
    g_socketGlobals = false;
  return true;
}

bool SocketGlobalsInitialised() {
  return g_socketGlobals;
}

const char* SocketErrorName(int code) {
  switch (code) {
    case 10014:
      return "ERR_SOCKET_FAULT";
    case 10022:
      return "ERR_SOCKET_INVAL";
    case 10038:
      return "ERR_SOCKET_NOTSOCK";
    case 10057:
      return "ERR_SOCKET_NOTCONN";
    case 10060:
      return "ERR_SOCKET_TIMEDOUT";
    case 10061:
      return "ERR_SOCKET_CONNREFUSED";
    default:
      return "ERR_SOCKET_UNKNOWN";
  }
}

int GetLastSocketError() {
  return platform::GetLastSocketError();
}

}  // namespace orvyn::net
