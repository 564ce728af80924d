#pragma once
// The caller link over the platform's copy-data endpoints: the updater window's door for the
// caller's commands, bounded sends of the reports, and the sender check that tells the caller's
// own process from any other process of the user.

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>

#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/process/process_watch.h"
#include "updater/app/updater_window.h"

namespace orvyn::updater {

class IpcCallerLink final : public CallerLinkChannel {
 public:
  // callerWindow 0: there is no caller; sends go nowhere and no sender is the caller.
  explicit IpcCallerLink(platform::WindowHandle callerWindow);

  bool Listen(platform::WindowHandle updaterWindow) override;
  void Close() override;
  bool Send(CallerLinkType type, platform::WParam wParam, const RecordBytes& record) override;
  bool IsFromCaller() override;
  bool HasCallerEnded() override;

 private:
  std::optional<pid_t> CallerProcess();

  platform::WindowHandle m_callerWindow;
  std::optional<pid_t> m_callerProcess;
  platform::ProcessWatch m_callerWatch;
  // The same for the endpoint's listener, once learnt (0 before).
  std::atomic<pid_t> m_knownCaller{0};
  std::unique_ptr<platform::CopyDataEndpoint> m_endpoint;
  // The reports name the updater's window.
  platform::CopyDataSender m_sender;
};

}  // namespace orvyn::updater
