#pragma once
// The updater window: its procedure (creation, timers, the close question, the caller link's
// entry point and the task's box requests) and the ways out that the task and the link's receiver
// take through it.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/errors/error_code_list.h"
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "sheets/macro/message_argument.h"
#include "updater/app/updater_messages.h"
#include "updater/core/updater_task.h"

namespace orvyn::updater {

// Private messages of the window. 2026, a stop of the task, is none of them: the caller stops the
// task through its link, whose sender is checked, and nothing else of the suite asks for it, while
// any program of the desktop may send the number.
inline constexpr uint32_t WM_UPDATER_MESSAGE_BOX_REQUEST = 2027;
inline constexpr uint32_t WM_UPDATER_ERROR_BOX_REQUEST = 2028;
// The task's second status row: the text is made from the sheets on the window thread.
inline constexpr uint32_t WM_UPDATER_SET_STATUS_ITEM = 2029;

inline constexpr uint64_t TIMER_CALLER_LIVENESS = 20000;
inline constexpr uint32_t CALLER_LIVENESS_PERIOD_MS = 1000;
inline constexpr uint32_t CALLER_SILENCE_LIMIT_MS = 10000;
inline constexpr uint64_t TIMER_REPAINT = 23456;
inline constexpr uint32_t REPAINT_PERIOD_MS = 33;

inline constexpr int UPDATER_WINDOW_WIDTH = 640;
inline constexpr int UPDATER_WINDOW_HEIGHT = 148;

// Box styles and results.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The link to the caller window in both directions.
class CallerLinkChannel {
 public:
  virtual ~CallerLinkChannel() = default;
  // Opens the updater window's door for messages from other processes (before the hello goes
  // out, so the caller's first answer finds it); Close shuts it while the window is destroyed.
  virtual bool Listen(platform::WindowHandle updaterWindow) = 0;
  virtual void Close() = 0;
  // One bounded send to the caller window; false when it is gone or did not answer in time.
  virtual bool Send(CallerLinkType type, platform::WParam wParam, const RecordBytes& record) = 0;
  // While a WM_COPYDATA is handled: whether its sender is the caller window's process.
  virtual bool IsFromCaller() = 0;
  // Whether the caller window's process has ended, told by its window when it ended before it
  // was known.
  virtual bool HasCallerEnded() = 0;
};

// Presents a box to the player and answers its result (the platform's boxes, or a script).
using BoxPresenter = std::function<int(const SheetBoxText& box, int textId, int captionId,
                                       uint32_t style, platform::WindowHandle owner)>;

// What the window procedure works with; set before the window is created.
struct UpdaterWindowContext {
  UpdaterStartup* startup = nullptr;
  UpdaterTaskConfig taskConfig;  // all but the window, which the procedure fills in
  InstallBackend* backend = nullptr;
  CallerLinkChannel* link = nullptr;
  BoxPresenter boxes;
  const platform::Clock* clock = nullptr;
  platform::Sleeper* sleeper = nullptr;
  UpdaterSheets* sheets = nullptr;
  // The process priority class: below normal while lowered.
  std::function<void(bool lowered)> setProcessPriority;
};

void SetUpdaterWindowContext(UpdaterWindowContext* context);

platform::LResult UpdaterWindowProc(platform::WindowHandle window, uint32_t message,
                                    platform::WParam wParam, platform::LParam lParam);

// The two boxes of the updater, texts from the message sheets. The error box lists the pending
// error codes and the calling thread's, then the detail when one is given.
int ShowSheetMessageBox(int textId, int captionId, const sheets::MessageArgumentList* textArguments,
                        const sheets::MessageArgumentList* captionArguments,
                        platform::WindowHandle owner, uint32_t style);
int ShowSheetErrorBox(int textId, int captionId, const sheets::MessageArgumentList* textArguments,
                      const sheets::MessageArgumentList* captionArguments,
                      platform::WindowHandle owner, uint32_t style, const char* detail);

// The updater window's handle once it exists.
platform::WindowHandle GetUpdaterWindow();

}  // namespace orvyn::updater
