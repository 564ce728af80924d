#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sockets/socket_api.h"

namespace orvyn::net {

using platform::SocketHandle;
class WinSocket;

inline constexpr int SOCKET_SET_CAPACITY = 64;

// Per-socket record of a set.
struct SocketEntry {
  virtual ~SocketEntry() = default;
  bool readable = false;
  bool writable = false;
  bool error = false;
  bool removed = false;
  WinSocket* owner = nullptr;  // poller entries only
};

// A fixed list of at most 64 handles (the select set layout).
struct HandleSet {
  std::uint32_t count = 0;
  SocketHandle handles[SOCKET_SET_CAPACITY] = {};
  bool Contains(SocketHandle h) const;
  bool Add(SocketHandle h);
  void Remove(SocketHandle h);
};

class SocketSetBase {
 public:
  virtual ~SocketSetBase();
  virtual SocketEntry* AddSocket(SocketHandle h) { return InsertEntry(h); }
  virtual int RemoveSocket(SocketHandle h) { return EraseEntry(h); }
  virtual void Flush() { FlushDeleted(); }
  virtual std::unique_ptr<SocketEntry> CreateEntry() = 0;
  virtual int IsSelectError() = 0;
  virtual int UnwatchHandle(SocketHandle h, int kind) = 0;
  virtual int SelectReady() = 0;
  virtual int WatchHandle(SocketHandle h, int kind) = 0;

  SocketEntry* InsertEntry(SocketHandle h);
  int EraseEntry(SocketHandle h);
  void FlushDeleted();
  std::size_t EntryCount();
  std::size_t DeferredCount();

 protected:
  // Copies the current entries so that callbacks may add or remove sockets during a sweep.
  std::vector<SocketEntry*> SnapshotEntries();

  std::map<SocketHandle, std::unique_ptr<SocketEntry>> m_entries;
  std::vector<std::unique_ptr<SocketEntry>> m_deferredDeletions;
  std::recursive_mutex m_lock;
};

// Readiness of at most 64 sockets by one immediate poll. A 65th socket is refused rather than
// silently left out of the poll.
class SocketSet : public SocketSetBase {
 public:
  SocketEntry* AddSocket(SocketHandle h) override;
  int RemoveSocket(SocketHandle h) override;
  std::unique_ptr<SocketEntry> CreateEntry() override;
  int IsSelectError() override;
  int UnwatchHandle(SocketHandle h, int kind) override;
  int SelectReady() override;
  int WatchHandle(SocketHandle h, int kind) override;

  const HandleSet& ReadSet() const { return m_readSet; }
  const HandleSet& WriteSet() const { return m_writeSet; }
  const HandleSet& ErrorSet() const { return m_errorSet; }

 protected:
  HandleSet m_readSet;
  HandleSet m_writeSet;
  HandleSet m_errorSet;
  SocketHandle m_highestHandle = 0;
};

}  // namespace orvyn::net
