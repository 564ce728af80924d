#pragma once
// How the launcher finds its peers' windows and sends them WM_COPYDATA records. The platform
// version goes through the copy-data sockets (a bounded wait: a hung peer never hangs the sender);
// tests answer in place of a peer.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/ipc/send_copy_data.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {

class PeerSender {
 public:
  virtual ~PeerSender() = default;
  // The newest live window of the class; NULL_WINDOW when none.
  virtual platform::WindowHandle FindWindow(const std::string& className) = 0;
  // The receiver's answer; none when the window is gone or did not take the record in time.
  virtual std::optional<int64_t> SendCopyData(platform::WindowHandle target,
                                              platform::WParam wParam, uint64_t type,
                                              std::span<const uint8_t> record) = 0;
};

class PlatformPeerSender final : public PeerSender {
 public:
  // Windows of the class are looked for only in the processes the rule accepts: a window of
  // that class in another program is never a peer. Set before any thread looks.
  void SetWindowOwner(const std::string& className, std::function<bool(pid_t)> owner);

  // The launcher's window, once it has one: frames given no wParam name it where receivers need
  // that.
  void SetOwnWindow(platform::WindowHandle window) { m_sender.SetWindow(window); }

  platform::WindowHandle FindWindow(const std::string& className) override;
  std::optional<int64_t> SendCopyData(platform::WindowHandle target, platform::WParam wParam,
                                      uint64_t type, std::span<const uint8_t> record) override;

 private:
  std::map<std::string, std::function<bool(pid_t)>> m_owners;
  platform::CopyDataSender m_sender;
};

}  // namespace orvyn::launcher
