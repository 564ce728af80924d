#pragma once
// What the system's browser hosts (WebKitGTK on Linux, the WebBrowser control on Windows) keep
// alike: the host window they make in the parent, and the loading state the engine's events keep,
// which any thread may read.
#include <atomic>

#include "launcher/browser/browser_host.h"

namespace orvyn::launcher {

class EngineBrowserHost : public BrowserHost {
 public:
  EngineBrowserHost(const EngineBrowserHost&) = delete;
  EngineBrowserHost& operator=(const EngineBrowserHost&) = delete;

  bool IsBusy() const override { return m_busy.load(); }
  int GetDocumentCompleteCount() const final { return m_documentCompleteCount.load(); }
  platform::WindowHandle HostWindow() const final { return m_hostWindow; }

 protected:
  EngineBrowserHost() = default;
  ~EngineBrowserHost() override = default;

  platform::WindowHandle m_hostWindow = platform::NULL_WINDOW;
  std::atomic<bool> m_busy{false};
  std::atomic<int> m_documentCompleteCount{0};
};

}  // namespace orvyn::launcher
