/*
 * Runs one poll round over the attached sockets and passes each result to the WinSocket that owns
 * the entry. PollSockets selects, sweeps a snapshot of the entries as idle, ready or failed, and
 * ends with AfterPoll. Callbacks in a sweep may detach sockets, so the sweeps skip entries flagged
 * as removed, and those entries stay allocated until AfterPoll frees them.
 */
#include "net/socket/socket_poller.h"

#include <algorithm>

#include "net/socket/socket.h"
#include "net/socket/win_socket.h"

namespace orvyn::net {

SocketPoller::~SocketPoller() {
  std::lock_guard lock(m_lock);
  for (WinSocket* s : m_pendingDeletions)
    s->ForgetDeferredDelete();
  m_pendingDeletions.clear();
}

SocketEntry* SocketPoller::AddSocket(SocketHandle h) {
  return SocketSet::AddSocket(h);
}

int SocketPoller::RemoveSocket(SocketHandle h) {
  return SocketSet::RemoveSocket(h);
}

std::unique_ptr<SocketEntry> SocketPoller::CreateEntry() {
  return std::make_unique<SocketEntry>();
}

int SocketPoller::AttachSocket(WinSocket* socket) {
  std::lock_guard lock(m_lock);
  // The lock spans both steps, so a snapshot taken on another thread cannot see an entry whose
  // owner is still null.
  SocketEntry* e = AddSocket(socket->GetHandle());
  if (e == nullptr)
    return -1;
  e->owner = socket;
  return 0;
}

int SocketPoller::DetachSocket(WinSocket* socket) {
  std::lock_guard lock(m_lock);
  return RemoveSocket(socket->GetHandle());
}

int SocketPoller::WatchSocket(WinSocket* socket, int kind) {
  int rc = WatchHandle(socket->GetHandle(), kind);
  return rc < 0 ? -1 : rc;
}

void SocketPoller::DeferDeleteSocket(WinSocket* socket) {
  std::lock_guard lock(m_lock);
  if (std::find(m_pendingDeletions.begin(), m_pendingDeletions.end(), socket) ==
      m_pendingDeletions.end()) {
    m_pendingDeletions.push_back(socket);
  }
}

void SocketPoller::CancelDeferredDelete(WinSocket* socket) {
  std::lock_guard lock(m_lock);
  std::erase(m_pendingDeletions, socket);
}

int SocketPoller::PollSockets() {
  int rc = SelectReady();
  if (rc == 0) {
    OnIdle();
  } else if (rc == 1) {
    DispatchReady();
  } else if (IsSelectError() != 0) {
    OnSelectError();
    rc = -1;
  }
  AfterPoll();
  return rc;
}

void SocketPoller::OnIdle() {
  for (SocketEntry* e : SnapshotEntries()) {
    if (e->removed)
      continue;
    WinSocket* s = e->owner;
    s->OnPoll();
    // OnPoll may have detached this socket, so the flag is read again before s is used further.
    if (e->removed)
      continue;
    if (s->GetState() != WINSOCKET_LISTENING && s->CheckTimeouts())
      s->Close();
  }
}

void SocketPoller::DispatchReady() {
  for (SocketEntry* e : SnapshotEntries()) {
    if (e->removed)
      continue;
    WinSocket* s = e->owner;
    // Handle and state are read first because callbacks in OnReadiness may change them. Write
    // interest ends once a pending connect turns writable: a connected socket is writable nearly
    // all the time, which would keep rounds from being idle, and time-outs are checked only in
    // idle rounds.
    SocketHandle h = s->GetHandle();
    int stateBefore = s->GetState();
    bool writable = e->writable;
    s->OnReadiness(e->readable, writable, e->error);
    if (stateBefore == WINSOCKET_CONNECTING && writable)
      UnwatchHandle(h, WATCH_WRITABLE);
  }
}

void SocketPoller::OnSelectError() {
  for (SocketEntry* e : SnapshotEntries()) {
    if (e->removed)
      continue;
    WinSocket* s = e->owner;
    if (s->GetState() != WINSOCKET_LISTENING && s->GetPendingError() != 0)
      s->Close();
  }
}

void SocketPoller::CloseAll() {
  for (SocketEntry* e : SnapshotEntries()) {
    if (e->removed)
      continue;
    if (e->owner->GetState() != WINSOCKET_CLOSED)
      e->owner->Close();
  }
  AfterPoll();
}

void SocketPoller::AfterPoll() {
  FlushDeleted();
  std::vector<WinSocket*> pending;
  {
    std::lock_guard lock(m_lock);
    // Swapping the list out lets the fronts be destroyed without m_lock held; a deletion deferred
    // meanwhile waits for the next call.
    pending.swap(m_pendingDeletions);
  }
  for (WinSocket* s : pending) {
    s->ForgetDeferredDelete();
    if (Socket* front = s->GetOwner())
      std::unique_ptr<Socket> adopted(front);
  }
}

}  // namespace orvyn::net
