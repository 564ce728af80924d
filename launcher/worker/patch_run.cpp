// The worker's game version check and patch run: the page's start object, the patch client's set-up
// and version check, the service agreement, free space, then per patch the download with progress
// and the hand-off to the updater.
#include <cstdio>
#include <memory>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/disk_space.h"
#include "foundation/files/file_util.h"
#include "launcher/core/installed_versions.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/core/page_text.h"
#include "launcher/worker/launcher_worker.h"
#include "launcher/worker/worker_codes.h"
#include "launcher/worker/worker_texts.h"
#include "patch/client/version_files.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr uint32_t PAGE_POLL_MS = 100;
constexpr uint32_t BUSY_POLL_MS = 10;
constexpr uint32_t DOWNLOAD_POLL_MS = 1000;
// Only the display uses this value: each download poll takes THROTTLE_STEP off before the time
// text is formed. From 10000 the first nine polls see 9000 down to 1000 and show the recommencing
// text; the tenth sees 0 and shows a time.
constexpr int32_t RESUMED_THROTTLE = 10000;
constexpr int32_t THROTTLE_STEP = 1000;
constexpr size_t TITLE_CHARS = 1024;
constexpr size_t SHORT_TEXT_CHARS = 256;
// Compared with >= against UTF-8 byte counts, so the longest folder that passes has 1039 bytes. A
// path with non-ASCII letters reaches the limit with fewer characters.
constexpr size_t FOLDER_BYTES_LIMIT = 1040;
constexpr const char* REPOSITORY_PREFIX = "zavidazo_vuzozov";
constexpr const char* URL_SEGMENT = "http";
// Serves both as the number of settings given to the patch client and as the command line size
// that InitGamePatchClient takes as a ready-made set of settings.
constexpr int32_t SETTINGS_FIELDS = 9;
constexpr uint32_t VERSION_READ_RETRY_MS = 1000;
// One budget for a whole LoadGameVersions call, not for each file: at most 11 waits of a second.
constexpr int VERSION_READ_RETRIES = 11;

sheets::MessageArgumentList TextArguments(std::initializer_list<std::string> texts) {
  sheets::MessageArgumentList list;
  for (const std::string& text : texts)
    list.AppendText(foundation::Utf8String(text.c_str()));
  return list;
}

std::u16string NumberText(int64_t value) {
  return ToUtf16(std::to_string(value));
}

// Sizes go to the message text as whole hundredths, so 1.5 MiB becomes about 150. The clamp keeps
// the cast in range: past roughly 21 million MiB the value would no longer fit a signed 32-bit
// argument.
int32_t HundredthsOfMiB(uint64_t bytes) {
  const uint64_t value = bytes / (ProgressEstimator::MIB / 100);
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(value);
}

}  // namespace

// The message carries the address of the caller's string and not a copy, so the string must stay
// alive and unchanged until the window has finished with it.
void LauncherWorker::SendPageObject(uint32_t message, const std::u16string& object) {
  SendToLauncherWindow(message, reinterpret_cast<platform::WParam>(&object), 0);
}

// The throttle comes first, so a resumed download shows the recommencing text even when an
// estimate exists. Zero minutes counts as unknown, which is why the poll loop stores at least 1 in
// m_lastMinutes for the install display.
std::u16string LauncherWorker::RemainingTimeText(int32_t minutes) const {
  if (m_throttle.load() >= 1)
    return FormatSheetMessage(MSG_RECOMMENCING, nullptr, SHORT_TEXT_CHARS);
  if (minutes == 0 || !m_lastEstimate)
    return FormatSheetMessage(MSG_TIME_UNKNOWN, nullptr, SHORT_TEXT_CHARS);
  sheets::MessageArgumentList arguments;
  arguments.AppendInt(minutes);
  return FormatSheetMessage(MSG_TIME_MINUTES, &arguments, SHORT_TEXT_CHARS);
}

// Runs one whole check and patch pass on the worker and returns the state to enter next. Stop
// requests left from an earlier run are dropped at the start; from then on the long steps ask
// RunInterrupted, so that a stop or the launcher's end leaves without an error box.
LauncherWorkerState LauncherWorker::RunVersionCheckAndPatch() {
  PageBridge& page = m_seams.page;
  m_stop = false;

  // An account that may not play gets the warning and no version check. Whether the warning is
  // ended or the wait is broken off, the worker starts over.
  if (!page.IsPlayable()) {
    page.SendWarning();
    while (!page.IsWarningEnded() && !m_stop.load() && !IsEnding())
      SleepMs(PAGE_POLL_MS);
    if (!page.IsWarningEnded())
      page.ForgetQuestion();  // no page is to ask it again for a run that is over
    return WORKER_RESTART;
  }
  if (m_resume.load()) {
    page.WaitForResumeAcknowledge();
    page.WaitForPageAcknowledge();
  }
  // The player's answer to an agreement on the page, which then loads the page again: the next
  // call waits for the new page.
  const auto awaitAnswer = [&](const auto& answered) -> std::optional<LauncherWorkerState> {
    // The condition is tested before the interruption and the sleep, so an answer that is already
    // there costs no delay. An empty result means the run goes on; a state means the caller must
    // return it.
    while (!answered()) {
      if (const auto interrupted = RunInterrupted()) {
        // No page is to ask it again for a run that is over.
        page.ForgetQuestion();
        return interrupted;
      }
      SleepMs(PAGE_POLL_MS);
    }
    page.WaitForResumeAcknowledge();
    page.WaitForPageAcknowledge();
    return std::nullopt;
  };
  if (!page.AreExpansionsAgreed()) {
    page.SendExpansionAgreement();
    page.WaitForPageAcknowledge();
    // Nothing of an expansion comes before the player has answered its licence.
    if (const auto next = awaitAnswer([&] { return page.AreExpansionsAgreed(); }))
      return *next;
  }

  // The start object.
  const std::u16string checking =
      ToPageLineBreaks(FormatSheetMessage(MSG_CHECKING, nullptr, SHORT_TEXT_CHARS));
  const std::u16string trial =
      m_seams.context.SelectTrialExecutable(m_seams.context.IsDx11Enabled());
  const bool trialExists = foundation::FileUtil::IsFile(foundation::Utf8String(trial));
  const uint32_t product = m_product.load();
  // Read once, so the start object and the version check below use the same number even if the
  // member changes in between. InitGamePatchClient loads the member again for itself.
  const int32_t maxExpansion = m_maxExpansion.load();
  // The page is offered character creation for a boot value other than 2, but further down only
  // the value 0 starts it without being asked. With 1 it is offered and left to the player.
  const bool characterCreation =
      trialExists && product == 0 &&
      m_seams.context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION) != 2;
  // The object is script source with bare field names, not JSON, so texts must go in through the
  // helpers while numbers are appended as they are.
  std::u16string object = u"{";
  AppendPageField(object, u"versionChecking", checking, true);
  AppendPageField(object, u"zul_sessid", GetSessionId(), true);
  object += u"maxex:" + NumberText(maxExpansion) + u",product:" + NumberText(product) +
            u",characreation:" + NumberText(characterCreation ? 1 : 0) + u",exregskip:" +
            NumberText(m_seams.context.BootValue(foundation::BOOT_KEY_EX_PACK_NOT_SHOW_AGAIN)) +
            u",ID:1";
  ClosePageObject(object);
  page.SendStartVersionCheck(object);
  page.WaitForPageAcknowledge();
  if (IsEnding())
    return WORKER_IDLE;

  // Some refusals in there ask for an error box and others just answer false; either way the run
  // ends on the start page, so no further box is requested here.
  if (!InitGamePatchClient())
    return WORKER_SHOW_START_PAGE;

  bool upToDate = false;
  const std::string bootVersion = m_seams.context.GetBootVersionText();
  const int32_t checked =
      m_seams.patchClient.CheckGameVersion(upToDate, bootVersion.c_str(), maxExpansion);
  // Tested before the result is judged: a check that was cut short can come back as a failure, and
  // its codes must neither raise a box nor stay on the error stack.
  if (const auto interrupted = RunInterrupted()) {
    ecs::Clear();
    return *interrupted;
  }
  if (checked == 2) {
    // A rejected session is handled without an error box: the startup mark is reset and the player
    // is taken back to the start page.
    if (ecs::Contains(SERVER_CODE_UNAUTHORIZED)) {
      ecs::Clear();
      m_seams.context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 0);
      return WORKER_SHOW_START_PAGE;
    }
    // Looked up before the push and the box request, so that the choice of the next state does not
    // depend on what those do to the error stack.
    const bool bootOutdated = ecs::Contains(SERVER_CODE_BOOT_OUTDATED);
    ecs::Push(ERR_LAUNCHER_VERSION_CHECK_FAILED);
    RequestErrorBox(ERROR_VERSION_CHECK);
    return bootOutdated ? WORKER_RESTART_BOOT : WORKER_SHOW_START_PAGE;
  }
  if (checked == 7) {
    ecs::Push(ERR_LAUNCHER_VERSION_SERVER);
    RequestErrorBox(ERROR_VERSION_SERVER);
    return WORKER_SHOW_START_PAGE;
  }
  // Names from the server go into the list file and the page; anything but a plain name makes the
  // answer unusable.
  const std::vector<patch::PatchListEntry> patches =
      m_seams.patchClient.GameVersionCheckResult().patchList;
  // An empty list passes. One bad name rejects the whole answer; dropping just that patch would
  // leave a gap in the sequence of updates.
  bool plainNames = true;
  for (const patch::PatchListEntry& entry : patches)
    plainNames = plainNames && IsPlainVersionName(entry.versionName.CStr());
  if (checked != 1 || !plainNames) {
    ecs::Push(ERR_LAUNCHER_VERSION_CHECK_RESULT);
    RequestErrorBox(ERROR_VERSION_CHECK);
    return WORKER_SHOW_START_PAGE;
  }

  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "check-done",
                             suite::TimelineDetail("patches", patches.size()));

  bool agreementShown = false;
  if (!page.IsTermsAgreed()) {
    page.SendServiceAgreement(upToDate);
    page.WaitForPageAcknowledge();
    if (const auto next = awaitAnswer([&] { return page.IsTermsAgreed(); }))
      return *next;
    agreementShown = true;
  }

  if (upToDate) {
    // When the agreement was shown in this run, the page has just been loaded again, and the run
    // ends without marking play as awaited or sending the wait message.
    if (!agreementShown) {
      m_playAwaited = true;
      SendToLauncherWindow(WM_LAUNCHER_WAIT_PLAY, 0, 0);
      WaitWhileBrowserBusy(BUSY_POLL_MS);
      page.WaitForPageAcknowledge();
    }
    return WORKER_IDLE;
  }

  if (const auto interrupted = RunInterrupted())
    return *interrupted;
  // An install folder too deep for the updater to take the game's program is refused here, where
  // an update needs the updater, before anything is downloaded for it.
  if (!GameProgramFitsUpdater()) {
    ecs::Push(ERR_LAUNCHER_GAME_PATH_TOO_LONG);
    RequestErrorBox(ERROR_VERSION_FILE_ACCESS, CAPTION_LAUNCHER);
    return WORKER_SHOW_START_PAGE;
  }
  if (!FindUpdaterWindow(true) && !StartUpdaterElevated()) {
    // An updater start that gave up because of a stop or the launcher's end is not an error, so
    // its codes are cleared and no box is shown.
    if (const auto interrupted = RunInterrupted()) {
      ecs::Clear();
      return *interrupted;
    }
    ecs::Push(ERR_LAUNCHER_NO_UPDATER);
    RequestErrorBox(ERROR_UPDATER_START);
    return WORKER_SHOW_START_PAGE;
  }
  if (const auto interrupted = RunInterrupted())
    return *interrupted;

  const std::string gameFolder = ToUtf8(m_seams.context.GameFolder());
  // A declined licence holds its expansion's updates back until a later sign-in accepts it: they
  // are neither fetched nor counted in the progress or in the space the run needs.
  patch::VersionCheckResult result = m_seams.patchClient.GameVersionCheckResult();
  std::vector<patch::PatchListEntry> fetched;
  for (const patch::PatchListEntry& entry : result.patchList) {
    const int32_t expansion = ExpansionNumberFromPath(entry.url.CStr());
    if (page.IsExpansionLicenceAccepted(expansion)) {
      fetched.push_back(entry);
      continue;
    }
    suite::RecordTimelineEvent(
        suite::TIMELINE_LAUNCHER, "patch-held",
        suite::TimelineDetail("expansion", static_cast<uint64_t>(expansion)) + " " +
            suite::TimelineDetail("version", entry.versionName.CStr()));
  }
  // Replaced before the estimator is reset, because the totals, the space checks and the patch
  // loop all work from this one list. The kept entries stay in the server's order.
  result.patchList = std::move(fetched);
  m_seams.estimator.Reset(result, GetExpansionDataSize(gameFolder, 0));
  SleepMs(10);
  // Downloads go under the user folder and the install goes into the game folder, which can lie on
  // different volumes, so each is measured with its own need. CheckFreeSpace has already asked for
  // the box when it answers false, and a failed first check skips the second, so the player gets
  // one box.
  if (!CheckFreeSpace(m_seams.context.GameFolder(),
                      m_seams.estimator.GetInstallSpaceNeeded(result, gameFolder), false) ||
      !CheckFreeSpace(m_seams.context.Paths().userPath, m_seams.estimator.GetDownloadSpaceNeeded(),
                      true)) {
    return WORKER_EXIT_REQUESTED;
  }

  if (trialExists && product == 0) {
    m_clientPhase = CLIENT_AVAILABLE;
    if (m_seams.context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION) == 0)
      RunCharacterCreationStart();
  }

  // Each patch is downloaded and installed before the next is fetched, and the first state
  // returned ends the run. If every patch was held back, the loop does nothing and the run goes
  // straight on to waiting for play.
  for (const patch::PatchListEntry& entry : result.patchList) {
    if (const auto next = DownloadAndInstall(entry))
      return *next;
  }

  SleepMs(10);
  NotifyUpdaterQuit();
  WaitWhileAsking();
  m_activity = ACTIVITY_NONE;
  m_playAwaited = true;
  SendToLauncherWindow(WM_LAUNCHER_WAIT_PLAY, 0, 0);
  WaitWhileBrowserBusy(BUSY_POLL_MS);
  page.WaitForPageAcknowledge();
  return WORKER_IDLE;
}

// Announces one patch, downloads it by polling and hands it to InstallOne. An empty result lets
// the caller go on to the next patch; a state ends the whole run.
std::optional<LauncherWorkerState> LauncherWorker::DownloadAndInstall(
    const patch::PatchListEntry& entry) {
  PageBridge& page = m_seams.page;
  ProgressEstimator& estimator = m_seams.estimator;
  const std::string version = entry.versionName.CStr();
  // Set anew for each patch, so that the mark of one patch does not carry over to the next. The
  // estimator needs it before BeginDownload.
  estimator.SetHistoryPatch(!version.empty() && version[0] == 'H');

  const int32_t expansion = ExpansionNumberFromPath(entry.url.CStr());
  const sheets::MessageArgumentList titleArguments =
      expansion < 1 ? TextArguments({version})
                    : TextArguments({ExpansionLabel(expansion), version});
  // Formatted again for every report: the player may switch the language meanwhile.
  const auto downloadTitle = [&] {
    return FormatSheetMessage(expansion < 1 ? MSG_DOWNLOADING_GAME : MSG_DOWNLOADING_EXPANSION,
                              &titleArguments, TITLE_CHARS);
  };
  std::u16string title = downloadTitle();

  // The version field carries the whole formatted title, not the bare version name.
  // AppendScriptString is used because the text ends up inside a quoted script string.
  std::u16string start = u"{version:\"";
  AppendScriptString(start, title);
  start += u"\",ID:2}";
  SendPageObject(WM_LAUNCHER_START_DOWNLOAD, start);
  GameNoticeA starting;
  starting.progress = -1.0f;
  CopyNoticeText(starting.texts[0], title);
  SendToLauncherWindow(WM_LAUNCHER_GAME_NOTICE_A, reinterpret_cast<platform::WParam>(&starting), 0);
  page.SetResumeVersion(title);
  WaitWhileBrowserBusy(PAGE_POLL_MS);
  page.WaitForPageAcknowledge();

  // The file's name and the list's size: the end line names the same so the two pair up.
  const std::string url = entry.url.CStr();
  // For a URL ending in "ex1/a.patch?k=1" this keeps "a.patch?k=1", and the cut at '?' leaves
  // "a.patch" for the timeline. Without any '/', npos + 1 wraps to 0 and the whole URL is kept.
  const std::string name = url.substr(url.rfind('/') + 1);
  const std::string timelineFile = suite::TimelineDetail("file", name.substr(0, name.find('?'))) +
                                   " " + suite::TimelineDetail("bytes", entry.patchSize);
  // A stop that came before the download begins is never lost in its start.
  if (const auto interrupted = RunInterrupted())
    return interrupted;
  // The begin event is recorded inside the guarded start and only for result 1, so a refused or
  // skipped start leaves no begin line in the timeline.
  const std::optional<int> started = StartUnlessEnding([&] {
    const int32_t result = m_seams.patchClient.StartPatchDownload(entry);
    if (result == 1)
      suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "download-begin", timelineFile);
    return result;
  });
  if (!started)
    return RunInterrupted();
  if (*started != 1) {
    ecs::Push(ERR_LAUNCHER_DOWNLOAD_START);
    RequestErrorBox(ERROR_DOWNLOAD);
    return WORKER_EXIT_REQUESTED;
  }
  estimator.BeginDownload();
  // Assigned for every patch, since a short download can end before the countdown has run out and
  // the rest would otherwise reach the next patch.
  m_throttle = m_seams.patchClient.PatchFileExists() ? RESUMED_THROTTLE : 0;

  // A reference to the member, not a local copy: InstallOne reads the final percentage from
  // m_progress once the download is over.
  ProgressReport& report = m_progress;
  // Result 3 means the download is still running, so starting with it enters the loop. After the
  // loop 5 counts as finished, 6 restarts the worker, and other results are reported as a failed
  // download.
  int32_t polled = 3;
  while (polled == 3) {
    ServePageRequests();
    if (m_throttle.load() > 0)
      m_throttle -= THROTTLE_STEP;
    // Asked again at every poll: the client forgets a cancel that came before the download's
    // start, and an end without a stop asks for none.
    if (RunInterrupted())
      m_seams.patchClient.RequestCancel();
    polled = m_seams.patchClient.PollPatchDownload();
    // This wait sets the pace of the whole loop: one progress report and one throttle step a
    // second. While the launcher is ending it shrinks to 1 ms, so that the cancelled download is
    // wound up quickly.
    SleepMs(IsEnding() ? 1 : DOWNLOAD_POLL_MS);
    m_lastEstimate =
        estimator.UpdateDownload(report, m_seams.patchClient.GetPatchDownload().progress);

    sheets::MessageArgumentList sizeArguments;
    sizeArguments.AppendInt(HundredthsOfMiB(report.m_doneBytes));
    sizeArguments.AppendInt(HundredthsOfMiB(report.m_totalBytes));
    const std::u16string sizeText = FormatSheetMessage(MSG_SIZE, &sizeArguments, SHORT_TEXT_CHARS);
    std::u16string speedText = u" ";
    if (m_lastEstimate) {
      sheets::MessageArgumentList speedArguments;
      // The speed also travels as whole hundredths with the rest cut off: 3.456 MiB/s is sent as
      // 345. Without an estimate the text stays a single space.
      speedArguments.AppendInt(static_cast<int32_t>(report.m_speedMiB * 100.0f));
      speedText = FormatSheetMessage(MSG_SPEED, &speedArguments, SHORT_TEXT_CHARS);
    }
    const std::u16string timeText = RemainingTimeText(report.m_remainingMinutes);
    // RemainingTimeText reads 0 as unknown, so less than a minute is kept as 1 for the install
    // display, which reuses this number.
    m_lastMinutes = report.m_remainingMinutes == 0 ? 1 : report.m_remainingMinutes;
    title = downloadTitle();
    page.SetResumeVersion(title);

    // Nothing is reported before the first byte has arrived, nor once the run is interrupted, so a
    // cancelled download does not draw over what the page shows next.
    if (report.m_doneBytes != 0 && !RunInterrupted()) {
      std::u16string progress = u"{version:\"";
      AppendScriptString(progress, title);
      progress += u"\",downloadsize:\"";
      AppendScriptString(progress, sizeText);
      progress += u"\",remaintime:\"";
      AppendScriptString(progress, timeText);
      progress += u"\",speed:\"";
      AppendScriptString(progress, speedText);
      progress += u"\",progress:" + FixedTwoDecimals(report.m_percent) + u"}";
      SendPageObject(WM_LAUNCHER_DOWNLOAD_PROGRESS, progress);
      GameNoticeA notice;
      notice.progress = report.m_percent;
      CopyNoticeText(notice.texts[0], title);
      CopyNoticeText(notice.texts[1], timeText);
      CopyNoticeText(notice.texts[2], sizeText);
      CopyNoticeText(notice.texts[3], speedText);
      SendToLauncherWindow(WM_LAUNCHER_GAME_NOTICE_A_PROGRESS,
                           reinterpret_cast<platform::WParam>(&notice), 0);
    }
  }
  // Called before any of the returns below, so that the estimator's download phase is closed for
  // cancelled and failed downloads too.
  estimator.EndDownload(m_seams.patchClient.GetPatchDownload().progress);
  WaitWhileAsking();

  if (IsEnding())
    return WORKER_IDLE;
  // A download that finished while a stop was requested is not installed; the worker starts over
  // instead. The launcher's end has been tested before this and takes precedence.
  if ((polled == 5 && m_stop.load()) || polled == 6)
    return WORKER_RESTART;
  if (polled != 5) {
    ecs::Push(ERR_LAUNCHER_DOWNLOAD_FAILED);
    RequestErrorBox(ERROR_DOWNLOAD);
    return WORKER_EXIT_REQUESTED;
  }
  // Recorded only for a finished download that goes on to its install, so a begin line without an
  // end line marks one that was stopped or failed.
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "download-end", timelineFile);
  return InstallOne(entry, expansion);
}

// Hands the downloaded patch to the updater and waits for its report. The list file must be
// complete before the install request goes out, because the updater takes the patch and the
// version file from it.
std::optional<LauncherWorkerState> LauncherWorker::InstallOne(const patch::PatchListEntry& entry,
                                                              int32_t expansion) {
  PageBridge& page = m_seams.page;
  const std::string version = entry.versionName.CStr();
  const sheets::MessageArgumentList titleArguments =
      expansion < 1 ? TextArguments({version})
                    : TextArguments({ExpansionLabel(expansion), version});
  const std::u16string title = FormatSheetMessage(
      expansion < 1 ? MSG_UPDATING_GAME : MSG_UPDATING_EXPANSION, &titleArguments, TITLE_CHARS);

  std::u16string start = u"{version:\"";
  AppendScriptString(start, title);
  start += u"\",ID:3}";
  SendPageObject(WM_LAUNCHER_START_INSTALL_INFO, start);
  GameNoticeB starting;
  starting.progress = -1.0f;
  CopyNoticeText(starting.texts[0], title);
  SendToLauncherWindow(WM_LAUNCHER_GAME_NOTICE_B, reinterpret_cast<platform::WParam>(&starting), 0);
  page.SetResumeVersion(title);
  WaitWhileBrowserBusy(PAGE_POLL_MS);
  page.WaitForPageAcknowledge();

  {
    // The version text is a string that cannot be replaced in one step, so it is written under
    // m_textLock; code that reads it on another thread has to hold the same lock.
    const std::lock_guard<std::mutex> lock(m_textLock);
    m_currentPatchVersion = version;
  }
  m_currentExpansion = expansion;

  // Uses the client's current download for the file path and the URL, so it has to run before
  // another download is started. A file that stays locked holds this call for about 11 seconds,
  // the waits between its 12 attempts.
  if (!WriteGamePatchList(entry)) {
    RequestErrorBox(ERROR_UPDATE_FILE_ACCESS);
    return WORKER_EXIT_REQUESTED;
  }

  // Time and percentage are the last values of the download loop, so the install display carries
  // on where the download stopped instead of falling back to zero.
  const std::u16string timeText = RemainingTimeText(m_lastMinutes);
  std::u16string progress = u"{version:\"";
  AppendScriptString(progress, title);
  progress += u"\",remaintime:\"";
  AppendScriptString(progress, timeText);
  progress += u"\",speed:\" \",progress:" + FixedTwoDecimals(m_progress.m_percent) + u"}";
  SendPageObject(WM_LAUNCHER_INSTALL_PROGRESS, progress);
  GameNoticeB notice;
  notice.progress = m_progress.m_percent;
  CopyNoticeText(notice.texts[0], title);
  CopyNoticeText(notice.texts[1], timeText);
  SendToLauncherWindow(WM_LAUNCHER_GAME_NOTICE_B_PROGRESS,
                       reinterpret_cast<platform::WParam>(&notice), 0);
  WaitWhileBrowserBusy(PAGE_POLL_MS);

  // The updater was running before the download began, but it may have gone since, so it is looked
  // for again and started if necessary.
  if (!FindUpdaterWindow(false) && !StartUpdater()) {
    if (const auto interrupted = RunInterrupted())
      return interrupted;
    return WORKER_EXIT_REQUESTED;
  }
  if (!SendInstallRequest(version)) {
    if (const auto interrupted = RunInterrupted())
      return interrupted;
    ecs::Push(ERR_LAUNCHER_UPDATER_WINDOW);
    RequestErrorBox(ERROR_VERSION_UPDATE);
    return WORKER_EXIT_REQUESTED;
  }

  m_activity = ACTIVITY_INSTALLING;
  m_seams.estimator.BeginInstall();
  // EndInstall follows at once, before the answer is judged, so the install phase is closed in the
  // estimator whether or not the updater reported.
  const bool reported = WaitForInstallReport();
  m_seams.estimator.EndInstall();
  if (!reported) {
    ecs::Push(ERR_LAUNCHER_UPDATER_SILENT);
    RequestErrorBox(ERROR_VERSION_UPDATE);
    return WORKER_EXIT_REQUESTED;
  }
  WaitWhileAsking();

  if (m_stop.load())
    m_seams.estimator.ClearProgressSamples();
  // Woken for a stop or the launcher's end: no further patch.
  if (const auto interrupted = RunInterrupted())
    return interrupted;
  m_activity = ACTIVITY_PATCHING;
  return std::nullopt;
}

// Answers true when the volume of the folder has room. On false the error box has already been
// requested, so callers only have to leave; the download flag does nothing but choose which
// message it shows.
bool LauncherWorker::CheckFreeSpace(const std::u16string& folder, uint64_t needed, bool download) {
  foundation::DiskSpace space;
  if (!space.QueryNearest(folder)) {
    ecs::Push(ERR_LAUNCHER_FREE_SPACE);
    RequestErrorBox(ERROR_VERSION_UPDATE);
    return false;
  }
  if (space.HasRoomFor(needed))
    return true;
  sheets::MessageArgumentList arguments;
  // The room the check needs, margin included: a player who frees what the box says is let through.
  arguments.AppendInt(foundation::DiskSpace::RoomInMegabytes(needed));
  arguments.AppendInt(3);
  // Where a Windows box names the drive: the mount point of the folder's volume.
  arguments.AppendText(foundation::Utf8String(space.m_mountPoint.c_str()));
  RequestErrorBox(download ? ERROR_DOWNLOAD_SPACE : ERROR_INSTALL_SPACE, CAPTION_LAUNCHER_ERROR,
                  &arguments);
  return false;
}

// Prepares the patch client in one of two ways. A command line of nine entries is passed on field
// by field; one of two to four entries makes the launcher build the settings from its own folders,
// the server address and the installed versions. Any other count is refused without a box.
bool LauncherWorker::InitGamePatchClient() {
  const std::vector<std::string>& commandLine = m_seams.context.CommandLine();
  const size_t entries = commandLine.size();
  if (entries == SETTINGS_FIELDS) {
    patch::PatchClientSettings settings;
    for (size_t i = 0; i < SETTINGS_FIELDS; ++i)
      settings.fields[i] = commandLine[i].c_str();
    return m_seams.patchClient.Init(SETTINGS_FIELDS, settings, 0, nullptr);
  }
  if (entries < 2 || entries > 4)
    return false;

  // The box is requested while the code is still on the error stack; only then is the stack
  // cleared, so nothing is left over for the next run.
  const auto fail = [this](int code) {
    ecs::Push(code);
    RequestErrorBox(ERROR_VERSION_UPDATE);
    ecs::Clear();
    return false;
  };
  const std::string userPath = ToUtf8(m_seams.context.Paths().userPath);
  if (!foundation::FileUtil::IsDirectory(foundation::Utf8String(userPath.c_str())))
    return fail(ERR_LAUNCHER_USER_FOLDER);
  const std::string downloadFolder = userPath + "/downloads";
  // "/downloads" takes 10 bytes, so the user folder itself may have at most 1029. A longer one is
  // refused without a box.
  if (downloadFolder.size() >= FOLDER_BYTES_LIMIT)
    return false;
  const std::string gameFolder = ToUtf8(m_seams.context.GameFolder());
  if (gameFolder.empty())
    return fail(ERR_LAUNCHER_GAME_FOLDER);
  if (gameFolder.size() >= FOLDER_BYTES_LIMIT)
    return false;
  if (!LoadGameVersions())
    return fail(ERR_LAUNCHER_GAME_VERSIONS);

  const suite::PublisherEndpoint server =
      suite::PublisherAddresses::FromEnvironment().GameVersionCheck();
  const std::string port = std::to_string(server.port);
  const std::string programPath = commandLine.empty() ? std::string() : commandLine[0];
  const std::string gameVersion = m_seams.context.GetGameVersionText();
  patch::PatchClientSettings settings;
  // The fields are filled from c_str() pointers, so the strings behind them are named locals that
  // live until the Init calls below have returned. Do not replace them with temporaries.
  settings.fields[0] = programPath.c_str();
  settings.fields[1] = "game";
  settings.fields[2] = server.host.c_str();
  settings.fields[3] = port.c_str();
  settings.fields[4] = REPOSITORY_PREFIX;
  settings.fields[5] = gameVersion.c_str();
  settings.fields[6] = downloadFolder.c_str();
  settings.fields[7] = gameFolder.c_str();
  settings.fields[8] = URL_SEGMENT;

  // Expansion n has row n - 1. make_unique zeroes the table, so a row that was not read holds an
  // empty text.
  const auto versions = std::make_unique<char[][patch::EXPANSION_VERSION_SLOT]>(MAX_EXPANSION);
  const int32_t maxExpansion = m_maxExpansion.load();
  for (int n = 1; n <= MAX_EXPANSION; ++n) {
    const int32_t read = ReadInstalledVersion(n, gameFolder, versions[n - 1], VERSION_TEXT_SIZE);
    if (read == INSTALLED_VERSION_READ)
      continue;
    if (read != INSTALLED_VERSION_MISSING)
      return fail(ERR_LAUNCHER_EXPANSION_VERSION);
    // The first expansion without a version file ends the table when the player does not own it or
    // the product is 0. With 1 and 2 installed, 3 missing and a highest expansion of 2, the client
    // gets a count of 2.
    if (maxExpansion < n || m_product.load() == 0)
      return m_seams.patchClient.Init(SETTINGS_FIELDS, settings, n - 1, versions.get());
    // An owned expansion that is not installed yet first gets a version file, written by the
    // updater. Its row is then set to the base version, so the version check treats it as an
    // install with no patches.
    int32_t code = 0;
    if (!WriteExpansionVersionThroughUpdater(n, gameFolder, code))
      return fail(code);
    std::snprintf(versions[n - 1], patch::EXPANSION_VERSION_SLOT, "%s", patch::BASE_VERSION_TEXT);
  }
  return m_seams.patchClient.Init(SETTINGS_FIELDS, settings, MAX_EXPANSION, versions.get());
}

// Fills the shared version store from the files on disk, the game's own first and then the
// expansions'. It must succeed before InitGamePatchClient asks for the game version text.
bool LauncherWorker::LoadGameVersions() {
  patch::VersionFiles& files = patch::VersionFiles::Instance();
  const std::string root = ToUtf8(m_seams.context.RootFolder());
  const std::string versionPath = root + "/game/orvyngame.ver";
  const std::string backupPath = root + "/game/orvyngame.bck";
  const auto fail = [this](int code) {
    ecs::Push(code);
    RequestErrorBox(ERROR_VERSION_FILE_ACCESS, CAPTION_LAUNCHER);
    return false;
  };
  // The version store's setters answer true on failure.
  if (root.empty() || files.SetGameVersionPath(versionPath.c_str()))
    return fail(ERR_LAUNCHER_GAME_VERSION_PATH);
  files.SetGameBackupPath(backupPath.c_str());
  // The store is a single shared instance, so versions from an earlier run are dropped before
  // anything is read again.
  files.ClearVersions();

  int retries = VERSION_READ_RETRIES;
  // The readers, too, answer true on failure, hence a loop that runs while read() is true. The
  // budget is captured by reference and shared: if the game's file needed 8 retries, the
  // expansions have 3 left between them.
  const auto readWithRetries = [&](const auto& read) {
    while (read()) {
      if (retries-- <= 0)
        return false;
      SleepMs(VERSION_READ_RETRY_MS);
    }
    return true;
  };
  if (!readWithRetries([&] { return files.ReadGameVersion(); }))
    return fail(ERR_LAUNCHER_GAME_VERSION_READ);
  // Stops at the first expansion without a version file. Testing for the file first keeps a
  // missing expansion from using up retries or being reported as a read error.
  for (int n = 1; n < MAX_EXPANSION && files.ExpansionVersionFileExists(n); ++n) {
    if (!readWithRetries([&] { return files.ReadExpansionVersion(n); }))
      return fail(ERR_LAUNCHER_GAME_VERSION_READ);
  }
  return true;
}

}  // namespace orvyn::launcher
