/*
 * Feeds one sample's done and total counts to the shared estimator and turns its report into a
 * title, a remaining time and a percentage. These go to the launcher window twice: as a script
 * object for the page, then as fixed text fields in a notice. The member function only forwards to
 * the free one, which reads the worker through its public getters.
 */
#include "launcher/worker/install_sample.h"

#include "launcher/core/launcher_sheets.h"
#include "launcher/core/page_text.h"
#include "launcher/worker/worker_codes.h"
#include "launcher/worker/worker_texts.h"

namespace orvyn::launcher {
namespace {

// With a counter of 2500, three samples are dropped (1500, 500, -500 left) and the fourth is
// shown.
constexpr int32_t SAMPLE_THROTTLE_STEP = 1000;
constexpr size_t TEXT_CHARS = 256;

}  // namespace

void LauncherWorker::HandleInstallSample(const InstallSample& sample) {
  launcher::HandleInstallSample(*this, sample);
}

void HandleInstallSample(LauncherWorker& worker, const InstallSample& sample) {
  // The stop flag is tested first, so a stopped run does not use up the throttle.
  if (worker.IsStopSet() || worker.ThrottleProgress(SAMPLE_THROTTLE_STEP))
    return;
  const LauncherWorkerSeams& seams = worker.Seams();
  ProgressReport& report = seams.estimator.Report();
  const bool estimated = seams.estimator.UpdateInstall(report, sample.done, sample.total);

  std::u16string timeText;
  if (report.m_remainingMinutes != 0 && estimated) {
    sheets::MessageArgumentList arguments;
    arguments.AppendInt(report.m_remainingMinutes);
    timeText = FormatSheetMessage(MSG_TIME_MINUTES, &arguments, TEXT_CHARS);
  } else {
    timeText = FormatSheetMessage(MSG_TIME_UNKNOWN, nullptr, TEXT_CHARS);
  }
  const int32_t expansion = worker.GetCurrentExpansion();
  // The label goes in before the version because the expansion text takes two arguments; the base
  // game's text takes the version alone.
  sheets::MessageArgumentList versionArguments;
  if (expansion >= 1)
    versionArguments.AppendText(foundation::Utf8String(ExpansionLabel(expansion).c_str()));
  versionArguments.AppendText(foundation::Utf8String(worker.GetCurrentPatchVersion().c_str()));
  const std::u16string versionText = FormatSheetMessage(
      expansion >= 1 ? MSG_UPDATING_EXPANSION : MSG_UPDATING_GAME, &versionArguments, TEXT_CHARS);
  // A page loaded again shows the title in the language of the moment.
  seams.page.SetResumeVersion(versionText);

  std::u16string object = u"{version:\"";
  AppendScriptString(object, versionText);
  object += u"\",remaintime:\"";
  AppendScriptString(object, timeText);
  object += u"\",progress:" + FixedTwoDecimals(report.m_percent) + u"}";
  const platform::WindowHandle window = worker.GetLauncherWindow();
  // The address of a local string is passed, so this must stay a send that returns after handling;
  // a posted message would find the string gone.
  seams.messenger.Send(window, WM_LAUNCHER_INSTALL_PROGRESS,
                       reinterpret_cast<platform::WParam>(&object), 0);
  GameNoticeB notice;
  notice.progress = report.m_percent;
  CopyNoticeText(notice.texts[0], versionText);
  CopyNoticeText(notice.texts[1], timeText);
  seams.messenger.Send(window, WM_LAUNCHER_GAME_NOTICE_B_PROGRESS,
                       reinterpret_cast<platform::WParam>(&notice), 0);
}

}  // namespace orvyn::launcher
