#pragma once
// What a test of the browser host under a display stands the host in: a shown popup window of a
// class of its own, gone with the object, and the settings that let a test server's pages speak.
#include "launcher/browser/browser_host.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"
#include "tools/testserver/test_server.h"

namespace orvyn::launcher::testing {

class BrowserParent {
 public:
  BrowserParent(int width = 1024, int height = 604) {
    platform::RegisterWindowClass({CLASS, platform::DefWindowProc, platform::RGB(0, 0, 0)});
    platform::WindowCreation creation;
    creation.className = CLASS;
    creation.style = platform::WS_POPUP;
    creation.width = width;
    creation.height = height;
    m_window = platform::CreateWindow(creation);
    if (m_window != platform::NULL_WINDOW)
      platform::ShowWindow(m_window, platform::SW_SHOW);
  }
  ~BrowserParent() {
    if (m_window != platform::NULL_WINDOW)
      platform::DestroyWindow(m_window);
    platform::UnregisterWindowClass(CLASS);
  }
  BrowserParent(const BrowserParent&) = delete;
  BrowserParent& operator=(const BrowserParent&) = delete;

  platform::WindowHandle Handle() const { return m_window; }

 private:
  static constexpr const char* CLASS = "BrowserHostTestParent";
  platform::WindowHandle m_window = platform::NULL_WINDOW;
};

// Pages of the server may call the program; its certificate is trusted.
inline BrowserSettings PublisherSettings(const tools::TestServer& publisher) {
  BrowserSettings settings;
  settings.allowedOrigins = {publisher.BaseUrl()};
  settings.certificateAuthorityFile = tools::TestCaCertificate();
  return settings;
}

}  // namespace orvyn::launcher::testing
