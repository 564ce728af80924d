/*
 * Keeps one entry per socket handle and turns a platform poll into readiness flags on those
 * entries. SelectReady polls each entry for reading, adds the write and error interest set through
 * WatchHandle, and writes the results back for the caller to sweep. Erased entries move to a
 * deferred list and are freed by FlushDeleted, so raw pointers in a running sweep stay valid until
 * then. The lock is recursive because AddSocket holds it while InsertEntry takes it again.
 */
#include "net/socket/socket_set.h"

#include <algorithm>

#include "platform/sockets/winsock_errors.h"

namespace orvyn::net {

bool HandleSet::Contains(SocketHandle h) const {
  return std::find(handles, handles + count, h) != handles + count;
}

bool HandleSet::Add(SocketHandle h) {
  if (Contains(h) || count >= SOCKET_SET_CAPACITY)
    return false;
  handles[count++] = h;
  return true;
}

void HandleSet::Remove(SocketHandle h) {
  SocketHandle* end = handles + count;
  SocketHandle* it = std::find(handles, end, h);
  if (it == end)
    return;
  // Shifts the tail down so the used handles stay contiguous and in order: removing 7 from {5, 7,
  // 9} leaves {5, 9} and a count of 2.
  std::move(it + 1, end, it);
  --count;
}

SocketSetBase::~SocketSetBase() {
  FlushDeleted();
  m_entries.clear();
}

SocketEntry* SocketSetBase::InsertEntry(SocketHandle h) {
  std::lock_guard lock(m_lock);
  if (h == platform::INVALID_SOCKET_HANDLE || m_entries.count(h) != 0)
    return nullptr;
  std::unique_ptr<SocketEntry> entry = CreateEntry();
  SocketEntry* raw = entry.get();
  m_entries.emplace(h, std::move(entry));
  return raw;
}

int SocketSetBase::EraseEntry(SocketHandle h) {
  std::lock_guard lock(m_lock);
  auto it = m_entries.find(h);
  if (h == platform::INVALID_SOCKET_HANDLE || it == m_entries.end())
    return -1;
  // A sweep may still hold this pointer, so the entry is flagged and parked rather than freed. Its
  // map slot goes at once, so the same handle value can be inserted again before the flush.
  it->second->removed = true;
  m_deferredDeletions.push_back(std::move(it->second));
  m_entries.erase(it);
  return 0;
}

void SocketSetBase::FlushDeleted() {
  std::lock_guard lock(m_lock);
  m_deferredDeletions.clear();
}

std::size_t SocketSetBase::EntryCount() {
  std::lock_guard lock(m_lock);
  return m_entries.size();
}

std::size_t SocketSetBase::DeferredCount() {
  std::lock_guard lock(m_lock);
  return m_deferredDeletions.size();
}

std::vector<SocketEntry*> SocketSetBase::SnapshotEntries() {
  std::lock_guard lock(m_lock);
  std::vector<SocketEntry*> copy;
  copy.reserve(m_entries.size());
  for (auto& [h, e] : m_entries)
    copy.push_back(e.get());
  return copy;
}

SocketEntry* SocketSet::AddSocket(SocketHandle h) {
  std::lock_guard lock(m_lock);
  if (m_entries.size() >= SOCKET_SET_CAPACITY)
    return nullptr;
  SocketEntry* e = InsertEntry(h);
  if (e != nullptr && h > m_highestHandle)
    m_highestHandle = h;
  return e;
}

int SocketSet::RemoveSocket(SocketHandle h) {
  if (EraseEntry(h) != 0)
    return -1;
  m_readSet.Remove(h);
  m_writeSet.Remove(h);
  m_errorSet.Remove(h);
  return 0;
}

std::unique_ptr<SocketEntry> SocketSet::CreateEntry() {
  return std::make_unique<SocketEntry>();
}

int SocketSet::IsSelectError() {
  // Zero means the poll failed only with WSAEINPROGRESS, which calls for no error sweep.
  return platform::GetLastSocketError() == platform::WSAEINPROGRESS ? 0 : -1;
}

int SocketSet::WatchHandle(SocketHandle h, int kind) {
  // Kinds other than 1 succeed without effect. Read interest needs no call here, because
  // SelectReady rebuilds the read set from the entries.
  if (kind != 1)
    return 0;
  m_writeSet.Add(h);
  m_errorSet.Add(h);
  if (h > m_highestHandle)
    m_highestHandle = h;
  return 0;
}

int SocketSet::UnwatchHandle(SocketHandle h, int kind) {
  if (kind != 1)
    return 0;
  m_writeSet.Remove(h);
  m_errorSet.Remove(h);
  return 0;
}

int SocketSet::SelectReady() {
  std::vector<std::pair<SocketHandle, SocketEntry*>> entries;
  {
    std::lock_guard lock(m_lock);
    if (m_entries.empty())
      return 0;
    m_readSet.count = 0;
    for (auto& [h, e] : m_entries) {
      e->readable = e->writable = e->error = false;
      m_readSet.Add(h);
      entries.emplace_back(h, e.get());
    }
  }
  HandleSet write = m_writeSet;
  HandleSet error = m_errorSet;
  std::vector<platform::PollRequest> requests;
  // Merges the three sets into one request per handle, so a handle in all three gets a single
  // request with three wants. The returned reference holds only until the next call, which may
  // grow the vector.
  auto requestFor = [&](SocketHandle h) -> platform::PollRequest& {
    for (auto& r : requests) {
      if (r.handle == h)
        return r;
    }
    requests.emplace_back();
    requests.back().handle = h;
    return requests.back();
  };
  for (std::uint32_t i = 0; i < m_readSet.count; ++i)
    requestFor(m_readSet.handles[i]).wantRead = true;
  for (std::uint32_t i = 0; i < write.count; ++i)
    requestFor(write.handles[i]).wantWrite = true;
  for (std::uint32_t i = 0; i < error.count; ++i)
    requestFor(error.handles[i]).wantError = true;
  int n = platform::CurrentSocketApi().Poll(requests);
  if (n < 0)
    return -1;
  if (n == 0)
    return 0;
  for (auto& [h, e] : entries) {
    for (const auto& r : requests) {
      if (r.handle != h)
        continue;
      e->readable = r.readable;
      e->writable = r.writable;
      e->error = r.error;
    }
  }
  // 1 stands for any number of ready sockets, not a count; PollSockets compares with exactly 1.
  return 1;
}

}  // namespace orvyn::net
