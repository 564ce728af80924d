#pragma once

#include <vector>

#include "net/socket/socket_set.h"

namespace orvyn::net {

class WinSocket;

// The socket set of the NetManager: dispatches readiness to its sockets, checks their time-outs
// on idle polls, sweeps errors, and deletes fronts whose closed callback handed them over.
class SocketPoller final : public SocketSet {
 public:
  ~SocketPoller() override;
  SocketEntry* AddSocket(SocketHandle h) override;
  int RemoveSocket(SocketHandle h) override;
  void Flush() override { AfterPoll(); }
  std::unique_ptr<SocketEntry> CreateEntry() override;

  int AttachSocket(WinSocket* socket);
  int DetachSocket(WinSocket* socket);
  int WatchSocket(WinSocket* socket, int kind);
  void DeferDeleteSocket(WinSocket* socket);
  void CancelDeferredDelete(WinSocket* socket);
  int PollSockets();
  void CloseAll();
  void AfterPoll();

 private:
  void OnIdle();
  void DispatchReady();
  void OnSelectError();

  std::vector<WinSocket*> m_pendingDeletions;
};

}  // namespace orvyn::net
