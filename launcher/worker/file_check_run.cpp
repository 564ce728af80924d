// The worker's file check: the patch client's check of the installed game files, stepped here,
// with its progress and an estimate of the minutes left about once a second, and its result.
#include <cstdio>

#include "launcher/core/launcher_messages.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/core/page_text.h"
#include "launcher/worker/launcher_worker.h"
#include "launcher/worker/worker_codes.h"
#include "launcher/worker/worker_texts.h"

namespace orvyn::launcher {
namespace {

constexpr uint32_t PROGRESS_INTERVAL_MS = 1000;
constexpr uint32_t CHECK_BUSY_POLL_MS = 10;
constexpr int RESULT_CORRECT = 0;
constexpr int RESULT_STOPPED = 1;
constexpr int RESULT_FAILED = 2;

std::u16string PercentText(double percent) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.2f", percent);
  return ToUtf16(buffer);
}

}  // namespace

LauncherWorkerState LauncherWorker::RunFileCheck() {
  m_fileCheckCancel = false;
  GamePatchClient& client = m_seams.patchClient;
  if (client.StartFileCheck(m_maxExpansion.load()) != 0)
    return WORKER_SHOW_START_PAGE;

  SendPageObject(WM_LAUNCHER_START_FILE_CHECK, u"{ID:4}");
  WaitWhileBrowserBusy(CHECK_BUSY_POLL_MS);
  m_seams.page.WaitForPageAcknowledge();

  // A closing launcher or an exit ends the check too, so the window's destruction never waits
  // for a whole check.
  const auto stopped = [this] { return m_fileCheckCancel.load() || IsEnding(); };
  uint32_t last = m_seams.clock.TickCount();
  int32_t minutes = 0;
  double lastPercent = 0.0;
  if (client.StepFileCheck()) {
    while (!stopped()) {
      const uint32_t now = m_seams.clock.TickCount();
      if (now - last > PROGRESS_INTERVAL_MS) {
        last = now;
        uint64_t done = 0;
        uint64_t total = 0;
        client.GetFileCheckProgress(&done, &total);
        double percent = 0.0;
        if (total != 0) {
          percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
          const double gained = percent - lastPercent;
          // Nothing gained in the last second: the last estimate stands.
          if (gained > 0.0) {
            const double estimate = (100.0 - percent) / gained / 60.0 + 0.5;
            minutes = estimate >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(estimate);
            if (minutes == 0)
              minutes = 1;
          }
          lastPercent = percent;
        }
        sheets::MessageArgumentList arguments;
        arguments.AppendInt(minutes);
        std::u16string object = u"{";
        AppendPageField(object, u"progress", PercentText(percent), true);
        AppendPageField(object, u"remaintime",
                        FormatSheetMessage(MSG_TIME_MINUTES, &arguments, 256), false);
        ClosePageObject(object);
        SendPageObject(WM_LAUNCHER_FILE_CHECK_PROGRESS, object);
      }
      SleepMs(0);
      if (!client.StepFileCheck())
        break;
    }
  }

  const int32_t code = client.GetFileCheckErrorCode();
  int result = RESULT_CORRECT;
  std::u16string object = u"{";
  if (stopped()) {
    result = RESULT_STOPPED;
  } else if (code != 0) {
    result = RESULT_FAILED;
  }
  object += u"result:" + ToUtf16(std::to_string(result)) + u",";
  if (result == RESULT_FAILED) {
    sheets::MessageArgumentList arguments;
    arguments.AppendInt(code);
    const std::u16string list[] = {FormatSheetMessage(MSG_FILE_CHECK_ERROR, &arguments),
                                   ToUtf16(client.GetFileCheckErrorFile().CStr())};
    AppendPageList(object, u"errlist", list, 2, true);
    // The failure's text has no code in most languages: the page shows it from here.
    object += u"code:" + ToUtf16(std::to_string(code)) + u",";
  }
  object += u"ID:5";
  ClosePageObject(object);
  SendPageObject(WM_LAUNCHER_FILE_CHECK_FINISHED, object);
  m_seams.page.WaitForPageAcknowledge();
  return WORKER_IDLE;
}

}  // namespace orvyn::launcher
