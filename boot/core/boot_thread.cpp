#include "boot/core/boot_thread.h"

#include <utility>

#include "boot/core/boot_codes.h"
#include "boot/core/boot_install_under_way.h"
#include "boot/core/boot_start_lines.h"
#include "boot/core/space_needs.h"
#include "boot/core/wide_text.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/disk_space.h"
#include "foundation/system/path_helper.h"
#include "platform/core/win32_error.h"
#include "platform/process/process.h"
#include "platform/threads/native_thread.h"
#include "suite/startup/next_program_field.h"
#include "suite/timeline/timeline.h"

namespace orvyn::boot {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr int32_t CHECK_DONE = 1;
constexpr int32_t DOWNLOAD_STARTED = 1;
constexpr int32_t DOWNLOAD_RUNNING = 3;
constexpr int32_t DOWNLOAD_FINISHED = 5;
constexpr int32_t DOWNLOAD_CANCELLED = 6;
constexpr uint32_t CHECK_MODE_WITHOUT_TIME = 1;
constexpr uint32_t FAKE_AGENT_WINDOWS = 1;
constexpr uint32_t FAKE_AGENT_MAC = 2;
constexpr int ELEVATING_SYSTEM_MAJOR = 6;
constexpr const char16_t* UPDATER_COPY = u"downloads/orvynupdater.exe";

// Free bytes minus the need minus the margin must stay above 0; never subtracted below 0.
bool HasRoomFor(uint64_t available, uint64_t need) {
  return available > need && available - need > foundation::DiskSpace::SAFETY_MARGIN;
}

// The name a download is known by in the timeline: the last segment of its address.
std::string PatchFileName(const patch::PatchListEntry& entry) {
  const std::string url = entry.url.CStr();
  const size_t slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

void Record(std::string_view event, const std::string& details = std::string()) {
  suite::RecordTimelineEvent(suite::TIMELINE_BOOT, event, details);
}

// The box names the mount point of the folder's volume where a Windows one names its drive, and
// the room that the check needs there, not the bare need: a player who frees what it says is let
// through.
sheets::MessageArgumentList SpaceArguments(uint64_t need, const std::string& mountPoint) {
  sheets::MessageArgumentList arguments;
  arguments.AppendInt(foundation::DiskSpace::RoomInMegabytes(need));
  arguments.AppendInt(SPACE_UNIT_MEGABYTES);
  arguments.AppendText(foundation::Utf8String(mountPoint.c_str()));
  return arguments;
}

}  // namespace

BootThread::BootThread(BootThreadConfig config, BootThreadSeams seams)
    : foundation::WorkerThread(false, OBJECT_NAME, 0),
      m_config(std::move(config)),
      m_seams(seams),
      m_creationTime(seams.clock.TickCount()) {
  m_seams.patchClient.SetBootVersionCheckPort(m_config.versionCheckPortOverride);
}

BootThread::~BootThread() {
  Wait();
}

bool BootThread::Start() {
  return Thread::Start(false, platform::kThreadPriorityNormal, 0, THREAD_NAME) != kInvalidThreadId;
}

void BootThread::Cancel() {
  m_seams.patchClient.RequestCancel();
  m_cancelled.store(true);
}

bool BootThread::IsMacWrapper() const {
  if (m_config.fakeUserAgent == FAKE_AGENT_WINDOWS)
    return false;
  if (m_config.fakeUserAgent == FAKE_AGENT_MAC)
    return true;
  return m_config.wrapperPresent;
}

void BootThread::WaitUntilShownLongEnough() {
  while (m_seams.clock.TickCount() - m_creationTime <= MINIMUM_SHOWN_MS || m_paused.load())
    m_seams.sleeper.SleepMs(START_RETEST_MS);
}

void BootThread::Run() {
  for (;;) {
    if (m_state.load() != BOOT_CHECK)
      WaitUntilShownLongEnough();
    int32_t next;
    switch (m_state.load()) {
      case BOOT_CHECK:
        next = m_config.skipVersionCheck ? BOOT_START_LAUNCHER : CheckAndDownload();
        break;
      case BOOT_START_UPDATER:
        next = m_cancelled.load() ? BOOT_DONE : StartUpdater();
        break;
      case BOOT_START_LAUNCHER:
        next = m_cancelled.load() ? BOOT_DONE : StartLauncher();
        break;
      case BOOT_DONE:
      case BOOT_FAILED:
        m_seams.host.PostClose();
        return;
      default:
        next = BOOT_FAILED;
        break;
    }
    m_state.store(next);
  }
}

int32_t BootThread::Fail(int32_t code, const sheets::MessageArgumentList* arguments,
                         const std::string& detail) {
  m_seams.host.RequestErrorBox(code, arguments, detail);
  return BOOT_FAILED;
}

void BootThread::SetLabel(BootLabel label, int32_t messageId,
                          const sheets::MessageArgumentList* arguments) {
  m_seams.host.SetLabelText(label, m_seams.host.FormatMessage(messageId, arguments));
}

int32_t BootThread::CheckAndDownload() {
  BootPatchClient& client = m_seams.patchClient;
  const std::optional<BootPatchSettings> settings = BuildBootPatchSettings(m_config.patchInputs);
  if (!settings || !client.Init(*settings))
    return Fail(ERROR_VERSION_CHECK);
  // What a successful set-up left behind (a resume record it looked for) is no failure of the
  // check's.
  ecs::Clear();

  bool upToDate = false;
  const bool timeQuery = m_config.versionCheckMode != CHECK_MODE_WITHOUT_TIME;
  Record("check-begin");
  const int32_t checked = client.CheckBootVersion(upToDate, timeQuery);
  Record("check-end", suite::TimelineDetail("result", static_cast<uint64_t>(checked)) + " " +
                          suite::TimelineDetail("current", upToDate ? 1u : 0u));
  if (checked != CHECK_DONE)
    return Fail(ERROR_VERSION_CHECK);
  // Nor is what a successful check looked for and did not find (a first run's missing files):
  // a later box lists the codes of its own failure only.
  ecs::Clear();
  if (upToDate)
    return BOOT_START_LAUNCHER;

  m_seams.host.ShowProgressPage();
  const std::vector<patch::PatchListEntry> entries = client.BootPatchList();
  if (entries.empty())
    return BOOT_START_LAUNCHER;
  // The updater that installs the patch starts this program again by its path, and refuses one
  // longer than it takes. Refused here, where the updater is needed, before anything is downloaded
  // for it: with nothing to install the path is no obstacle.
  if (!suite::FitsNextProgramField(Narrow(m_config.bootProgramPath))) {
    ecs::Push(ERR_BOOT_PROGRAM_PATH_TOO_LONG);
    ecs::Push(ERROR_VERSION_CHECK_FILE_ACCESS);
    return Fail(ERROR_VERSION_CHECK_FILE_ACCESS);
  }
  const SpaceNeeds needs = ComputeSpaceNeeds(entries);

  uint64_t available = 0;
  std::string mountPoint;
  if (!m_seams.system.QueryAvailableSpace(m_config.userPath, available, mountPoint)) {
    ecs::Push(ERROR_DOWNLOAD);
    return Fail(ERROR_DOWNLOAD);
  }
  if (!HasRoomFor(available, needs.download)) {
    const int32_t code = IsMacWrapper() ? ERROR_DOWNLOAD_SPACE_MAC : ERROR_DOWNLOAD_SPACE;
    ecs::Push(code);
    const auto arguments = SpaceArguments(needs.download, mountPoint);
    return Fail(code, &arguments);
  }

  const patch::PatchListEntry& first = entries.front();
  const std::string patchFile = suite::TimelineDetail("file", PatchFileName(first));
  Record("download-begin", patchFile);
  if (client.StartBootPatchDownload(first) != DOWNLOAD_STARTED) {
    ecs::Push(ERROR_DOWNLOAD);
    return Fail(ERROR_DOWNLOAD);
  }
  sheets::MessageArgumentList fileArguments;
  fileArguments.AppendText(first.versionName);
  SetLabel(BootLabel::File, MSG_DOWNLOADING_FILE, &fileArguments);

  for (;;) {
    const int32_t result = client.PollBootPatchDownload();
    m_seams.sleeper.SleepMs(POLL_WAIT_MS);
    uint64_t done = 0;
    uint64_t total = 0;
    client.GetBootPatchProgress(&done, &total);
    if (total != 0)
      ShowDownloadSample(done, total);
    m_seams.sleeper.SleepMs(POLL_WAIT_MS);
    if (result == DOWNLOAD_RUNNING)
      continue;
    if (result == DOWNLOAD_FINISHED)
      break;
    if (result == DOWNLOAD_CANCELLED)
      return BOOT_FAILED;
    ecs::Push(ERROR_DOWNLOAD);
    return Fail(ERROR_DOWNLOAD);
  }

  uint64_t done = 0;
  uint64_t total = 0;
  client.GetBootPatchProgress(&done, &total);
  Record("download-end", patchFile + " " + suite::TimelineDetail("bytes", done));
  m_patchPath = client.BootPatchLocalPath();
  m_speed.Clear();
  sheets::MessageArgumentList noMinutes;
  noMinutes.AppendInt(0);
  SetLabel(BootLabel::Time, MSG_TIME_MINUTES, &noMinutes);

  std::u16string bootFolder = m_config.bootProgramPath;
  foundation::PathHelper::RemoveLastComponent(bootFolder);
  if (!m_seams.system.QueryAvailableSpace(bootFolder, available, mountPoint)) {
    ecs::Push(ERROR_DOWNLOAD);
    return Fail(ERROR_DOWNLOAD);
  }
  if (!HasRoomFor(available, needs.install)) {
    const int32_t code = IsMacWrapper() ? ERROR_INSTALL_SPACE_MAC : ERROR_INSTALL_SPACE;
    ecs::Push(code);
    const auto arguments = SpaceArguments(needs.install, mountPoint);
    return Fail(code, &arguments);
  }

  const std::string listPath = Narrow(BootPatchListPath(m_config.userPath));
  // Text mode wrote CR LF; the updater reads either.
  const std::string listBytes = m_patchPath + "\r\n";
  bool written = false;
  for (int attempt = 0; attempt < FILE_ATTEMPTS && !written; ++attempt) {
    if (attempt > 0)
      m_seams.sleeper.SleepMs(RETRY_WAIT_MS);
    ecs::Clear();
    written = m_seams.system.WriteListFile(listPath, listBytes);
  }
  if (!written) {
    ecs::Push(ERROR_DOWNLOAD_FILE_ACCESS);
    return Fail(ERROR_DOWNLOAD_FILE_ACCESS);
  }
  return BOOT_START_UPDATER;
}

void BootThread::ShowDownloadSample(uint64_t done, uint64_t total) {
  m_speed.AddSample(m_seams.clock.TickCount(), done);
  const DownloadDisplay display = ComputeDownloadDisplay(done, total, m_speed.Speed());
  sheets::MessageArgumentList sizes;
  sizes.AppendInt(display.doneHundredths);
  sizes.AppendInt(display.totalHundredths);
  sizes.AppendInt(display.speedHundredths);
  SetLabel(BootLabel::Size, MSG_SIZES_AND_SPEED, &sizes);
  if (display.minutesLeft != 0) {
    sheets::MessageArgumentList minutes;
    minutes.AppendInt(display.minutesLeft);
    SetLabel(BootLabel::Time, MSG_TIME_MINUTES, &minutes);
  }
  m_seams.host.SetProgress(display.barPosition);
}

int32_t BootThread::StartUpdater() {
  std::u16string destination = m_config.userPath;
  if (!foundation::PathHelper::Append(destination, UPDATER_COPY))
    return BOOT_FAILED;
  const std::string target = Narrow(destination);
  m_seams.system.CreateDirectoryTree(target.substr(0, target.rfind('/')));

  const std::string source = Narrow(m_config.updaterPath);
  // An installed updater that is gone cannot be copied however often it is tried.
  if (!m_seams.system.IsFile(source)) {
    ecs::Push(ERROR_UPDATER_START);
    return Fail(ERROR_BAD_PROGRAM_FILES, nullptr, source);
  }
  bool copied = false;
  for (int attempt = 0; attempt < FILE_ATTEMPTS && !copied; ++attempt) {
    if (attempt > 0)
      m_seams.sleeper.SleepMs(RETRY_WAIT_MS);
    // Only the last attempt's reason is worth showing.
    ecs::Clear();
    copied = m_seams.system.CopyFile(source, target);
    // The copy runs as the program that was installed, or not at all.
    if (copied && !m_seams.system.SameContents(source, target)) {
      ecs::Push(ERR_BOOT_UPDATER_COPY_DIFFERS);
      copied = false;
    }
  }
  if (!copied) {
    ecs::Push(ERROR_UPDATER_START);
    return Fail(ERROR_UPDATER_START, nullptr, source + "," + target);
  }

  UpdaterStartValues values;
  values.bootProgramPath = m_config.bootProgramPath;
  values.bootWindow = m_config.bootWindow;
  values.bootVersion = m_config.bootVersion;
  values.userPath = m_config.userPath;
  values.isSteam = IsSteamLaunch();
  const std::string parameters = EncodeUpdaterArguments(values, m_seams.clock);

  const std::optional<int> major = m_seams.system.SystemMajorVersion();
  if (!major) {
    ecs::Push(ERR_BOOT_SYSTEM_VERSION);
    ecs::Push(ERROR_UPDATER_START);
    return Fail(ERROR_UPDATER_START);
  }
  const std::string verb = *major >= ELEVATING_SYSTEM_MAJOR ? "runas" : "open";
  // The prompt belongs to whatever the player sees in front, the boot window as a rule.
  const int started =
      m_seams.system.StartUpdater(verb, target, parameters, platform::PromptOwner::Foreground());
  if (started != 0) {
    ecs::Push(ERROR_UPDATER_START);
    // A copy of the installed updater that is no program: the installed one is damaged.
    return Fail(started == platform::ERROR_BAD_EXE_FORMAT ? ERROR_BAD_PROGRAM_FILES
                                                          : ERROR_UPDATER_START);
  }
  Record("updater-started", suite::TimelineDetail("file", "orvynupdater.exe"));
  return WaitForUpdaterWindow();
}

// The updater shows that it works by opening its window. One that ends before, other than after
// its own start-up box, is damaged: the player is told what to do rather than left with nothing on
// the screen. One that takes longer than the bound (a box of its own open) is left to itself.
int32_t BootThread::WaitForUpdaterWindow() {
  const uint32_t began = m_seams.clock.TickCount();
  for (;;) {
    const StartedUpdater updater = m_seams.system.PollStartedUpdater();
    if (updater.state == StartedUpdater::WINDOW_UP)
      return BOOT_DONE;
    if (updater.state == StartedUpdater::ENDED) {
      if (updater.exitCode == 0 ||
          updater.exitCode == platform::ExitCodeOfReturn(UPDATER_OWN_FAILURE_RETURN))
        return BOOT_DONE;
      Record("updater-lost",
             suite::TimelineDetail("exit", static_cast<uint64_t>(updater.exitCode)));
      ecs::Push(ERROR_UPDATER_START);
      return Fail(ERROR_BAD_PROGRAM_FILES);
    }
    if (m_cancelled.load() || m_seams.clock.TickCount() - began > UPDATER_WINDOW_WAIT_MS)
      return BOOT_DONE;
    m_seams.sleeper.SleepMs(UPDATER_POLL_MS);
  }
}

int32_t BootThread::StartLauncher() {
  const std::optional<std::tm> now = m_seams.system.LocalTime();
  if (!now)
    return 0;
  const std::string encoded = EncodeLauncherArguments(*now, m_config.userPath, m_seams.clock);
  if (m_seams.system.StartLauncher(LauncherArgumentVector(m_config.launcherPath, encoded)) != 0) {
    ecs::Push(ERROR_DOWNLOAD);
    return Fail(ERROR_DOWNLOAD);
  }
  Record("launcher-started", suite::TimelineDetail("file", "orvynlauncher.exe"));
  return BOOT_DONE;
}

}  // namespace orvyn::boot
