#pragma once
// The embedded browser as the launcher window sees it: it shows the publisher's pages in a child
// of the main window, tells its site what a page asked of the program and when the top document
// could not be loaded, and runs the program's calls in the page. The system's host
// (engine_browser_host.h) is the real one; tests use their own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {

// Codes of a browser that could not be made.
inline constexpr int ERR_BROWSER_HOST_INIT = 30405;    // no browser engine here
inline constexpr int ERR_BROWSER_HOST_WINDOW = 30406;  // its host window cannot be made
inline constexpr int ERR_BROWSER_CONTROL = 30407;      // no browser in the host window
inline constexpr int ERR_BROWSER_EVENTS = 30408;       // its events cannot be followed
inline constexpr int ERR_BROWSER_DROP_TARGET = 30409;  // drops cannot be turned off

// Where the browser sits in the main window.
inline constexpr int BROWSER_X = 0;
inline constexpr int BROWSER_Y = 28;
inline constexpr int BROWSER_WIDTH = 1024;
inline constexpr int BROWSER_HEIGHT = 576;

class BrowserSite {
 public:
  virtual ~BrowserSite() = default;
  // A publisher's page called window.external.user; its arguments joined, last first.
  // `callBegun` is the number of the program's latest call (BrowserHost::RunScript) that had begun
  // in the sending document when the page sent the command, 0 when none had: a command counts as
  // sent after a call only when the page really had that call by then.
  virtual void OnPageCommand(const std::u16string& text, uint64_t callBegun) = 0;
  // The top frame now shows a new document, loaded by the program or by the page itself: none of
  // the program's calls has begun in it yet.
  virtual void OnNewDocument() = 0;
  // The top document failed to load: the address and the status (an HTTP status of 400 or more,
  // or a transport failure's number).
  virtual void OnNavigateError(const std::u16string& url, int32_t statusCode) = 0;
};

struct BrowserSettings {
  std::string userAgent;
  // Origins ("https://host[:port]") whose documents may call the program and be called.
  std::vector<std::string> allowedOrigins;
  // The certificate authority that publisher certificates may also chain to (tests, the demo);
  // empty: only the system's.
  std::string certificateAuthorityFile;
};

class BrowserHost {
 public:
  virtual ~BrowserHost() = default;
  // Makes ahead of Create, with the settings Create will be given, what Create would make first:
  // the engine's session and its view, and starts the engine's processes that the view's pages
  // will run in. The view loads nothing, so nothing a page or the site sees changes; Create hosts
  // what was made, or makes it all itself when nothing was.
  virtual void Prepare(const BrowserSettings&) {}
  // Makes the browser in the parent; false with one of the codes above on the calling thread's
  // error stack.
  virtual bool Create(platform::WindowHandle parent, BrowserSite& site,
                      const BrowserSettings& settings) = 0;
  virtual void Navigate(const std::u16string& url) = 0;
  // Runs the script in the top document when that is a publisher's page and has loaded, as the
  // program's call numbered next (each number larger than the last); false otherwise. `begun`,
  // when given, is told the call's number on the window's thread before the page can send
  // anything from inside the call. A call told and then not run never began.
  virtual bool RunScript(const std::u16string& script,
                         const std::function<void(uint64_t call)>& begun) = 0;
  bool RunScript(const std::u16string& script) { return RunScript(script, {}); }
  // Loading now; any thread may ask.
  virtual bool IsBusy() const = 0;
  // The top document's address (the one being loaded while it loads), empty before any; asked
  // on the window's thread.
  virtual std::u16string ShownAddress() const = 0;
  // A key press the main loop took, offered to the browser before it goes to its window: true
  // when the browser handled it and the message goes no further. A browser that takes its keys
  // from its own widget handles none here.
  virtual bool TranslateAccelerator(const platform::KeyDownMessage&) { return false; }
  // Documents that finished loading so far.
  virtual int GetDocumentCompleteCount() const = 0;
  virtual platform::WindowHandle HostWindow() const = 0;
  // Lets go of the browser; the host window goes with the main window.
  virtual void Close() = 0;
};

}  // namespace orvyn::launcher
