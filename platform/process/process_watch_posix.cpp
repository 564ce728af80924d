/*
 * Opens a pidfd for the process and polls it without waiting: it turns readable once the process
 * has ended. A ProcessWatch owns its descriptor until it is destroyed or moved from, while
 * ProcessHasEnded opens one for the length of the call.
 */
#include "platform/process/process_watch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvyn::platform {

ProcessWatch::ProcessWatch(ProcessId id) {
  if (id > 0)
    m_handle = ::syscall(SYS_pidfd_open, id, 0);  // -1 (kNone) when it cannot
}

ProcessWatch::~ProcessWatch() {
  if (m_handle != kNone)
    ::close(static_cast<int>(m_handle));
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept
    : m_handle(std::exchange(other.m_handle, kNone)) {}

ProcessWatch& ProcessWatch::operator=(ProcessWatch&& other) noexcept {
  if (this != &other) {
    if (m_handle != kNone)
      ::close(static_cast<int>(m_handle));
    m_handle = std::exchange(other.m_handle, kNone);
  }
  return *this;
}

bool ProcessWatch::HasEnded() const {
  if (m_handle == kNone)
    return false;
  pollfd entry{static_cast<int>(m_handle), POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

bool ProcessHasEnded(ProcessId id) {
  if (id <= 0)
    return false;
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, id, 0));
  // ESRCH says that no process has the id, which counts as ended; other failures, such as running
  // out of descriptors, tell nothing about it.
  if (handle < 0)
    return errno == ESRCH;
  pollfd entry{handle, POLLIN, 0};
  const bool ended = ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
  ::close(handle);
  return ended;
}

}  // namespace orvyn::platform
