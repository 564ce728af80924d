#include "e2e/winchain/tests/win_chain_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

#include "e2e/common/finished_install.h"
#include "e2e/common/seldom_check.h"
#include "e2e/common/timeline_order.h"
#include "platform/core/utf8_wide_win.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/startup/user_path_argument.h"
#include "suite/timeline/timeline_report.h"
#include "testsupport/host_path.h"
#include "testsupport/run_program.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

// Last: the system's headers name macros that other headers' names are.
#include <windows.h>

#include <tlhelp32.h>

#include "platform/core/system_handle_win.h"

namespace orvyn::e2e {
namespace {

bool WaitUntil(uint32_t boundMs, const std::function<bool()>& check) {
  return testsupport::WaitUntil(check, std::chrono::milliseconds(boundMs),
                                std::chrono::milliseconds(20));
}

// A path as the system spells it, for comparing: forward slashes, lower case.
std::wstring Comparable(std::wstring path) {
  for (wchar_t& c : path)
    c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(c));
  return path;
}

std::wstring ImageOf(DWORD process) {
  const platform::OwnedHandle handle(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
  if (!handle.Valid())
    return {};
  wchar_t image[MAX_PATH * 4];
  DWORD size = sizeof image / sizeof image[0];
  if (!::QueryFullProcessImageNameW(handle.Get(), 0, image, &size))
    return {};
  return std::wstring(image, size);
}

// The path with every short name on it in its long form; as it is where it names nothing.
std::wstring LongPathOf(const std::wstring& path) {
  const DWORD needed = ::GetLongPathNameW(path.c_str(), nullptr, 0);
  if (needed == 0)
    return path;
  std::wstring longPath(needed, L'\0');
  const DWORD written = ::GetLongPathNameW(path.c_str(), longPath.data(), needed);
  if (written == 0 || written >= needed)
    return path;
  longPath.resize(written);
  return longPath;
}

// The file name the path ends in, lower case.
std::wstring FileNameOf(const std::wstring& path) {
  const std::wstring comparable = Comparable(path);
  return comparable.substr(comparable.rfind(L'/') + 1);
}

}  // namespace

int WinChainRun::RunProgram(const std::vector<std::string>& argv, uint32_t boundMs) {
  return testsupport::RunProgram(argv, std::chrono::milliseconds(boundMs));
}

bool WinChainRun::HasScriptedLauncher() {
  return std::string(ORVYN_SCRIPTED_LAUNCHER_PATH) != "";
}

void WinChainRun::SetEnvironment(const std::string& name, const std::string& value) {
  m_environment.push_back(std::make_unique<testsupport::ScopedEnv>(name.c_str(), value));
}

void WinChainRun::InstallTheSuite() {
  // The install tree exactly as the build installs it; a 32-bit build adds its programs, as on a
  // player's machine.
  for (const std::string build : {ORVYN_BUILD_DIR, ORVYN_WIN32_BUILD_DIR}) {
    if (build.empty())
      continue;
    ASSERT_EQ(RunProgram({ORVYN_CMAKE_COMMAND, "--install", build, "--prefix",
                          testsupport::HostPath(Install())},
                         CHAIN_BOUND_MS),
              0)
        << build;
  }
  // The launcher whose page a stand-in plays, under the launcher's names: the boot patch then
  // brings new builds of it too.
  if (HasScriptedLauncher()) {
    for (const char* name : {"orvynlauncher.exe", "orvynlauncher64.exe"}) {
      fs::copy_file(testsupport::Utf8Path(ORVYN_SCRIPTED_LAUNCHER_PATH),
                    testsupport::Utf8Path(Boot() + "/" + name),
                    fs::copy_options::overwrite_existing);
    }
  }
  // Where 32-bit programs run and the install has the 32-bit boot program, the player starts it;
  // the 64-bit build alone lays its boot program under that name too, so that the install is
  // whole for the boot patch and the game check's hashes.
  const std::string boot32 = Boot() + "/orvynboot.exe";
  const bool has32 = fs::exists(testsupport::Utf8Path(boot32));
  const bool runs32 =
      RunProgram({"/bin/sh", "-c", ". \"$0\" && loader_runs \"$orvyn_wine32\" >/dev/null",
                  ORVYN_WINE_LOADERS},
                 CHAIN_BOUND_MS) == 0;
  if (!has32) {
    fs::copy_file(testsupport::Utf8Path(Boot() + "/orvynboot64.exe"),
                  testsupport::Utf8Path(boot32));
  }
  m_bootProgram = has32 && runs32 ? "orvynboot.exe" : "orvynboot64.exe";
  ASSERT_EQ(RunProgram({"/bin/bash", ORVYN_DEMODATA_GENERATE, "--patchgen", ORVYNPATCHGEN_PATH,
                        "--install", testsupport::HostPath(Install()), "--data",
                        testsupport::HostPath(Data()), "--expected",
                        testsupport::HostPath(Expected()), "--size", m_dataSize},
                       CHAIN_BOUND_MS),
            0);
}

void WinChainRun::SetUp() {
  InstallTheSuite();
  ASSERT_FALSE(HasFailure());
  m_installedAtStart = FilesBelow(Install());

  SetEnvironment(suite::TIMELINE_VARIABLE, TimelinePath());
  SetEnvironment("ORVYN_GAMECLIENT_RECORD", ClientRecordPath());
  SetEnvironment("ORVYN_GAMECLIENT_SCRIPT", "end@1500");
  SetEnvironment("ORVYN_CA_FILE", tools::TestCaCertificate());
  StartPublisher(false);
  ASSERT_FALSE(HasFailure());
  StartScreenshots();
}

void WinChainRun::StartPublisher(bool declineLicences) {
  if (m_publisher)
    m_publisher->Stop();
  tools::PublisherProcessOptions options;
  options.program = ORVYN_PUBLISHER_PROGRAM;
  options.dataFolder = Data();
  options.bootProgramsFolder = Data() + "/boot-programs";
  options.bootVersion = BOOT_VERSION;
  options.siteFolder = ORVYN_PUBLISHER_SITE;
  options.autoAccount = "player";
  options.autoPauseMs = 300;
  options.autoDeclinesLicences = declineLicences;
  m_publisher = std::make_unique<tools::PublisherProcess>(options);
  std::string error;
  ASSERT_TRUE(m_publisher->Start(error)) << error;
  SetEnvironment(suite::PUBLISHER_VARIABLE,
                 "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
}

// With ORVYN_SCREENSHOT_DIR set (a folder of this machine), the screen of every stage goes into a
// folder named after the test, taken by the host build's screenshot tool as the timeline grows.
void WinChainRun::StartScreenshots() {
  const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0')
    return;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string out = std::string(folder) + "/" + name;
  RunProgram({"/bin/mkdir", "-p", out}, CHAIN_BOUND_MS);
  // Through a shell that notes the tool's id: the tool takes its pending shots when asked to stop.
  m_screenshots = std::make_unique<testsupport::StartedProgram>(std::vector<std::string>{
      "/bin/sh", "-c", "\"$0\" --follow \"$1\" --out \"$2\" --delay 400 & echo $! > \"$3\"; wait",
      ORVYN_SCREENSHOT_PROGRAM, testsupport::HostPath(TimelinePath()), out,
      testsupport::HostPath(Root() + "/screenshot.pid")});
}

void WinChainRun::StopScreenshots() {
  if (!m_screenshots)
    return;
  const std::string pid = testsupport::HostPath(Root() + "/screenshot.pid");
  RunProgram({"/bin/sh", "-c", "[ ! -f \"$0\" ] || kill -TERM \"$(cat \"$0\")\"", pid}, 10000);
  m_screenshots->Wait(std::chrono::seconds(10));
  m_screenshots->Kill();
  m_screenshots.reset();
}

void WinChainRun::TearDown() {
  // The follower takes its pending shots when asked to stop: the last stage while it is shown.
  StopScreenshots();
  for (UpdaterProcess& run : m_runs)
    run.Kill();
  KillChain();
  if (m_publisher)
    m_publisher->Stop();
  if (HasFailure())
    ReportRun();
  // Restored in the reverse order of setting.
  while (!m_environment.empty())
    m_environment.pop_back();
}

void WinChainRun::ReportRun() const {
  std::fprintf(stderr, "boot program: %s\ntimeline:\n%s", m_bootProgram.c_str(),
               suite::FormatTimeline(Timeline()).c_str());
  for (const auto& box : ShownBoxes())
    std::fprintf(stderr, "box %d/%d: %s\n", box.textId, box.captionId, box.text.c_str());
  std::fprintf(stderr, "game client record:\n%s\n", ReadFile(ClientRecordPath()).c_str());
}

UpdaterProcess& WinChainRun::StartBoot() {
  m_runs.push_back(UpdaterProcess::StartWithArguments(
      {Boot() + "/" + m_bootProgram, "-userpath=" + UserFolder() + "/"}));
  return m_runs.back();
}

std::optional<suite::TimelineEvent> WinChainRun::WaitForEvent(
    const std::string& program, const std::string& event, uint32_t boundMs, size_t from,
    const std::function<bool(const suite::TimelineEvent&)>& accept) const {
  std::optional<suite::TimelineEvent> found;
  bool ended = false;
  SeldomCheck chainEnded([&] { return ChainProcesses().empty(); }, std::chrono::milliseconds(100));
  WaitUntil(boundMs, [&] {
    found = e2e::FindEvent(Timeline(), program, event, from, accept);
    if (found)
      return true;
    // A chain that ended has nothing more to record; the timeline is read once more after the
    // end, as its last program may have written it as it ended.
    if (ended)
      return true;
    ended = chainEnded();
    return false;
  });
  return found;
}

std::vector<uint32_t> WinChainRun::ChainProcesses() const {
  const std::wstring root = Comparable(platform::WideFromUtf8(Root()) + L"/");
  std::vector<uint32_t> found;
  const platform::OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid())
    return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
       more = ::Process32NextW(snapshot.Get(), &entry)) {
    if (Comparable(ImageOf(entry.th32ProcessID)).rfind(root, 0) == 0)
      found.push_back(entry.th32ProcessID);
  }
  return found;
}

std::optional<uint32_t> WinChainRun::FindProcess(const std::string& namePrefix) const {
  const std::wstring prefix = Comparable(platform::WideFromUtf8(namePrefix));
  for (uint32_t process : ChainProcesses()) {
    if (FileNameOf(ImageOf(process)).rfind(prefix, 0) == 0)
      return process;
  }
  return std::nullopt;
}

void WinChainRun::KillProcess(uint32_t process) {
  const platform::OwnedHandle handle(
      ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process));
  if (handle.Valid() && ::TerminateProcess(handle.Get(), 1))
    ::WaitForSingleObject(handle.Get(), 10000);
}

void WinChainRun::KillChain() const {
  for (int round = 0; round < 3; ++round) {
    for (uint32_t process : ChainProcesses())
      KillProcess(process);
    if (WaitUntilChainEnded(5000))
      return;
  }
}

bool WinChainRun::WaitUntilChainEnded(uint32_t boundMs) const {
  return WaitUntil(boundMs, [&] { return ChainProcesses().empty(); });
}

std::optional<GameClientRecord> WinChainRun::WaitForGameClient(uint32_t boundMs) const {
  // A box shown meanwhile waits for a player, so the chain will not reach the game by itself.
  const size_t boxesBefore = ShownBoxes().size();
  return WaitForGameClientRecord(
      ClientRecordPath(), std::chrono::milliseconds(boundMs), std::chrono::milliseconds(20),
      [&] { return ChainProcesses().empty() || ShownBoxes().size() > boxesBefore; });
}

bool WinChainRun::HoldDownloadHalfway(const std::string& patch) {
  if (!Publisher().SetDownloadFault(patch, tools::DownloadFault::Stall,
                                    fs::file_size(testsupport::Utf8Path(Data() + "/" + patch)) / 2))
    return false;
  const std::string local = DownloadedPatch(patch);
  // Well before the downloader gives up after 30 s without a byte; the downloader puts verified
  // blocks on the disk a few MiB at a time.
  return testsupport::WaitUntil([&] { return VerifiedBytes(local) > 0; },
                                std::chrono::milliseconds(CHAIN_BOUND_MS),
                                std::chrono::milliseconds(2));
}

std::vector<tools::RecordedRequest> WinChainRun::PatchRequests(const std::string& relative) {
  return e2e::PatchRequests(Publisher().FileRequests(), relative);
}

void WinChainRun::ExpectTheInstallIsComplete() const {
  e2e::ExpectTheInstallIsComplete({Install(), Expected(), UserFolder(), m_installedAtStart,
                                   ORVYNFILECHECK_PATH, CHAIN_BOUND_MS});
}

void WinChainRun::ExpectTheGameStartedWithValidArguments(const GameClientRecord& record) const {
  ExpectTheGameArguments(record, {});
  // The user folder the boot program was given, as the game reads it: in the ANSI code page, by
  // its short form where that cannot spell it, and however the system spells its separators.
  const std::string given =
      record.values.count("arg.UserPath") ? record.values.at("arg.UserPath") : "(none)";
  const std::optional<std::u16string> read = suite::ReadUserPathArgument(given);
  ASSERT_TRUE(read.has_value()) << given;
  std::wstring userPath =
      Comparable(LongPathOf(std::wstring(platform::AsWide(*read), read->size())));
  while (!userPath.empty() && userPath.back() == L'/')
    userPath.pop_back();
  EXPECT_TRUE(userPath == Comparable(platform::WideFromUtf8(UserFolder())))
      << platform::Utf8FromWide(userPath);
}

}  // namespace orvyn::e2e
