#pragma once
// The abstract window object of the launcher: what start-up, the window procedure and the page
// bridge ask of it. The defaults are those of a window that has nothing.
#include <cstdint>
#include <string>

#include "platform/ui/messages.h"

namespace orvyn::launcher {

class WindowBase {
 public:
  virtual ~WindowBase() = default;
  virtual bool CreateMainWindow(const std::string& className, const std::string& title) {
    (void)className;
    (void)title;
    return false;
  }
  virtual bool CreateBrowser() { return true; }
  virtual void Shutdown() {}
  virtual void RunMessageLoop() {}
  virtual void RefreshButtons() {}
  // Non-zero: the message is handled and the window procedure answers 0.
  virtual int PreTranslateWindowMessage(platform::WindowHandle window, uint32_t message,
                                        platform::WParam wParam, platform::LParam lParam) {
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
  }
  virtual bool IsBrowserBusy() const { return false; }
  virtual bool Paint() { return false; }
  virtual int GetDocumentCompleteCount() const { return 0; }
  virtual void NavigateA(const std::string& url) { (void)url; }
  virtual void NavigateW(const std::u16string& url) { (void)url; }
};

}  // namespace orvyn::launcher
