#pragma once
// A window's door for WM_COPYDATA from other processes. Frames that arrive are handed to the
// window's procedure as WM_COPYDATA (wParam as the sender gave it, lParam a CopyDataStruct*) and
// the procedure's answer goes back to the sender.
//
// Every frame is checked before it is read: its size against the rule of its type, its sender
// against the endpoint's accept rule. A frame that fails either is dropped and answered 0 without
// reaching the procedure; nothing reads past a frame.
//
// Linux: a Unix-domain SOCK_SEQPACKET socket at <runtime>/windows/<handle>, with a class entry
// beside it that FindWindow reads; the sender is known from SO_PEERCRED.
// Windows: the system's own WM_COPYDATA, checked on the window's thread before the procedure
// sees it; the sender is the process of the window that wParam names (the system tells no more),
// so where an accept rule names the peer, a frame whose wParam names no window, or a window of
// the receiving process itself, is refused.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/ui/messages.h"

namespace orvyn::platform {

namespace detail {
class FrameChecks;
}  // namespace detail

struct PeerCredentials {
  pid_t pid = 0;
  uint32_t uid = 0;  // Linux only
  uint32_t gid = 0;  // Linux only
};

// Which sizes a frame of one type may have, and optionally a check of the bytes themselves
// (for records that declare their own length). Sizes outside the rule are refused before any
// byte is read.
struct FrameRule {
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  bool emptyAllowed = false;  // a frame without a record, whatever minimum says
  std::function<bool(std::span<const uint8_t> record)> check;

  static FrameRule Exact(uint32_t size) { return {size, size, false, nullptr}; }
  static FrameRule Between(uint32_t minimum, uint32_t maximum) {
    return {minimum, maximum, false, nullptr};
  }
  FrameRule OrEmpty() const {
    FrameRule copy = *this;
    copy.emptyAllowed = true;
    return copy;
  }
  FrameRule Checked(std::function<bool(std::span<const uint8_t>)> recordCheck) const {
    FrameRule copy = *this;
    copy.check = std::move(recordCheck);
    return copy;
  }
  bool Allows(uint32_t size) const {
    return (size == 0 && emptyAllowed) || (size >= minimum && size <= maximum);
  }
};

// Types without a rule of their own may carry up to this many bytes.
inline constexpr uint32_t kDefaultFrameMaximum = 4096;
// No frame is ever larger (the socket's packet limit stays well above it).
inline constexpr uint32_t kFrameHardMaximum = 64 * 1024;

class CopyDataEndpoint {
 public:
  // Opens the endpoint of a window of the calling process under its class name (Windows: on the
  // window's own thread, and the class name is the window's). Null when the window is invalid,
  // the runtime folder is unusable or the socket cannot be made.
  static std::unique_ptr<CopyDataEndpoint> Open(WindowHandle window, const std::string& className);
  // Closes the socket and removes both entries; frames not yet handled are not answered (their
  // senders see the failure at once).
  ~CopyDataEndpoint();
  CopyDataEndpoint(const CopyDataEndpoint&) = delete;
  CopyDataEndpoint& operator=(const CopyDataEndpoint&) = delete;

  void SetFrameRule(uint64_t type, const FrameRule& rule);
  // Only processes of this user are ever accepted; by default every one of them. The rule
  // narrows that further (usually to one process id: AcceptOnlyProcess).
  void SetAcceptRule(std::function<bool(const PeerCredentials&)> rule);
  void AcceptOnlyProcess(pid_t pid);
  // Frames of this type are taken from every process of this user, whatever the rule says.
  void AcceptFromAnyProcess(uint64_t type);

  WindowHandle Window() const;

  struct State;

 private:
  explicit CopyDataEndpoint(std::shared_ptr<State> state);
  detail::FrameChecks& Checks();
  std::shared_ptr<State> m_state;
};

// While a WM_COPYDATA from another process is being handled on the calling thread: who sent
// it. None otherwise, and on Windows when its wParam named no window of another process.
std::optional<PeerCredentials> CurrentCopyDataSender();

}  // namespace orvyn::platform
