#pragma once
// A WebKitGTK view standing where the launcher's browser stands: 1024 x 576, the publisher's
// certificate checked against the test certificate authority, and a recording
// window.external.user in the top frame. A test plays the program's side: it reads the commands
// the page sent and calls the page's functions, and takes screenshots of what a player sees.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace orvyn::tools {

class PageHarness {
 public:
  // Opens the window; the certificate authority's file decides which servers are trusted.
  explicit PageHarness(const std::string& caFile);
  ~PageHarness();
  PageHarness(const PageHarness&) = delete;
  PageHarness& operator=(const PageHarness&) = delete;

  // Starts loading and waits (bounded) until the document has finished loading. A view's first
  // load also starts the browser's own processes, which takes many seconds on a busy machine
  // where other tests start theirs at the same time.
  bool Load(const std::string& url);
  // Waits (bounded) until the next load that starts from the page itself has finished.
  bool WaitForLoad(std::chrono::milliseconds limit = std::chrono::seconds(30));
  std::string CurrentUrl() const;

  // Runs script in the page (as the launcher runs its calls) and gives back its result as JSON
  // text ("" when it threw or the page is gone).
  std::string Evaluate(const std::string& script);
  // Runs the script, then waits for anything the page does in answer.
  void Call(const std::string& script);

  // Every command the page sent, in order; the next one from `from` on that matches, waiting
  // (bounded) for it. -1 when none came in time.
  const std::vector<std::string>& Commands() const { return m_commands; }
  long WaitForCommand(const std::function<bool(const std::string&)>& match, std::size_t from,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));
  long WaitForCommand(const std::string& exact, std::size_t from,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits (bounded) until the script's result is the JSON text `expected`.
  bool WaitFor(const std::string& script, const std::string& expected,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Serves the main loop for a while.
  void Pump(std::chrono::milliseconds duration);

  // A PNG of the view, in ORVYN_SCREENSHOT_DIR when set, else in a folder of the test's own;
  // the file's path, or "" when the snapshot failed.
  std::string Screenshot(const std::string& name);

  // Called by the view's signals.
  void OnCommand(const std::string& command) { m_commands.push_back(command); }
  void OnLoadStarted() { m_loadPending = false; }
  void OnLoadFinished() { ++m_loadsFinished; }
  bool TrustCertificate(void* certificate, const std::string& uri);
  // Starts a load the engine dropped again after a pause, as often as the launcher would.
  bool LoadAgain(const std::string& uri);

 private:
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  std::string m_caFile;
  GtkWidget* m_window = nullptr;
  WebKitWebView* m_view = nullptr;
  std::vector<std::string> m_commands;
  std::size_t m_loadsFinished = 0;
  // A load refused or dropped is to start again: the wait for the page goes on.
  bool m_loadPending = false;
  int m_loadsAgain = 0;
  std::string m_againUri;
  unsigned m_againSource = 0;
  std::string m_screenshotDir;
};

}  // namespace orvyn::tools
