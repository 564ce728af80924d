/*
 * Prepares and drives one run of the whole program chain: a fresh install tree with demo data, a
 * home folder of its own and a local publisher server to download from. The programs learn of
 * these through environment variables they inherit, so SetUp has to finish before StartBoot. From
 * then on a test follows the chain from outside, by its timeline, its entries in /proc and the
 * files it writes. This process also collects the programs that end and notes how they ended,
 * which the report of a failed test prints.
 */
#include "e2e/chain/tests/chain_run.h"

#include <gtk/gtk.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "e2e/common/finished_install.h"
#include "e2e/common/timeline_order.h"
#include "suite/timeline/timeline_report.h"
#include "testsupport/processes.h"
#include "testsupport/run_program.h"
#include "testsupport/wait_until.h"

namespace orvyn::e2e {
namespace {

bool WaitUntil(uint32_t boundMs, const std::function<bool()>& check) {
  return testsupport::WaitUntil(check, std::chrono::milliseconds(boundMs),
                                std::chrono::milliseconds(5));
}

// Polled every millisecond: the moments to catch last little longer.
bool CatchMoment(uint32_t boundMs, const std::function<bool()>& check) {
  return testsupport::WaitUntil(check, std::chrono::milliseconds(boundMs));
}

// A missing file gives 0 like an empty one, so waiting for a size above 0 also waits for the file
// to appear.
uint64_t FileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

}  // namespace

int ChainRun::RunProgram(const std::vector<std::string>& argv, uint32_t boundMs) {
  return testsupport::RunProgram(argv, std::chrono::milliseconds(boundMs));
}

// The value holds until its guard in m_environment is destroyed. Because TearDown destroys the
// newest guard first, a name set twice still gets back the value it had before the run.
void ChainRun::SetEnvironment(const std::string& name, const std::string& value) {
  m_environment.push_back(std::make_unique<testsupport::ScopedEnv>(name.c_str(), value));
}

// A failed ASSERT leaves this function at once, yet TearDown still runs, which is why it tests
// m_screenshots and m_publisher before using them.
void ChainRun::SetUp() {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  // A program whose starter has ended comes to this process, so its end and how it ended are
  // seen here, not lost to the system's first process.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The install tree exactly as the build installs it.
  ASSERT_EQ(RunProgram({ORVYN_CMAKE_COMMAND, "--install", ORVYN_BUILD_DIR, "--prefix", Install()},
                       CHAIN_BOUND_MS),
            0);
  ASSERT_EQ(
      RunProgram({ORVYN_DEMODATA_GENERATE, "--patchgen", ORVYNPATCHGEN_PATH, "--install", Install(),
                  "--data", Data(), "--expected", Expected(), "--size", m_dataSize},
                 CHAIN_BOUND_MS),
      0);

  // Listed after the generator has worked on the tree and before a program of the chain runs, so
  // the final check knows the state the run started from.
  m_installedAtStart = FilesBelow(Install());

  // A home of the run's own: the programs find the user folder below its Documents folder.
  for (const char* folder : {"/home/.cache", "/home/.local/share"})
    fs::create_directories(Root() + folder);
  // With a setting other than Plain or Linked, the home has no Documents folder at all.
  if (m_documents == DocumentsFolder::Plain)
    fs::create_directories(Home() + "/Documents");
  if (m_documents == DocumentsFolder::Linked) {
    fs::create_directories(LinkedDocuments());
    fs::create_directory_symlink(LinkedDocuments(), Home() + "/Documents");
  }
  SetEnvironment("HOME", Home());
  SetEnvironment("XDG_CACHE_HOME", Home() + "/.cache");
  SetEnvironment("XDG_DATA_HOME", Home() + "/.local/share");
  SetEnvironment(suite::TIMELINE_VARIABLE, TimelinePath());
  SetEnvironment("ORVYN_GAMECLIENT_RECORD", ClientRecordPath());
  SetEnvironment("ORVYN_GAMECLIENT_SCRIPT", "end@1500");
  SetEnvironment("ORVYN_CA_FILE", tools::TestCaCertificate());

  tools::PublisherOptions options;
  options.dataFolder = Data();
  options.bootProgramsFolder = Data() + "/boot-programs";
  options.bootVersion = BOOT_VERSION;
  options.site.folder = ORVYN_PUBLISHER_SITE;
  options.site.autoAccount = "player";
  options.site.autoPauseMs = 300;
  m_publisher = std::make_unique<tools::PublisherServer>(options);
  std::string error;
  ASSERT_TRUE(m_publisher->Start(error)) << error;
  SetEnvironment("ORVYN_PUBLISHER", "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
  StartScreenshots();
}

// With ORVYN_SCREENSHOT_DIR set, the screen of every stage goes into a folder named after the test.
void ChainRun::StartScreenshots() {
  const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR");
  if (folder == nullptr)
    return;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Names of parameterized tests contain slashes, which would nest folders:
  // "AtEachMoment/KilledChain" becomes "AtEachMoment_KilledChain".
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  const std::string out = std::string(folder) + "/" + name;
  fs::create_directories(out);
  // Runs from the build folder and not from the run's own tree, so KillChain does not look for it
  // and TearDown stops it separately.
  m_screenshots = UpdaterProcess::StartWithArguments(
      {std::string(ORVYN_BUILD_DIR) + "/tools/screenshot/orvynscreenshot", "--follow",
       TimelinePath(), "--out", out});
}

void ChainRun::TearDown() {
  // The boot programs go first, then KillChain takes what they started, including programs that
  // outlived their starter.
  for (UpdaterProcess& run : m_runs)
    run.Kill();
  KillChain();
  if (m_screenshots) {
    // The follower takes its pending shots when asked to stop.
    ::kill(m_screenshots->Id(), SIGTERM);
    m_screenshots->Wait(10000);
    m_screenshots->Kill();
  }
  if (m_publisher)
    m_publisher->Stop();
  // Restored in the reverse order of setting.
  while (!m_environment.empty())
    m_environment.pop_back();
  if (HasFailure())
    ReportRun();
}

void ChainRun::ReportRun() const {
  std::fprintf(stderr, "timeline:\n%s", suite::FormatTimeline(Timeline()).c_str());
  for (const auto& box : ShownBoxes())
    std::fprintf(stderr, "box %d/%d: %s\n", box.textId, box.captionId, box.text.c_str());
  std::fprintf(stderr, "game client record:\n%s\n", ReadFile(ClientRecordPath()).c_str());
  ReapChain();
  // On the timeline's clock: seconds from its first event.
  const auto events = Timeline();
  // With the first event at 1,000,000 ms, a program collected at 1,002,500 ms prints as +2.500 s.
  // Without events the times count from the clock's epoch.
  const int64_t zeroMs = events.empty() ? 0 : events.front().wallMs;
  std::fprintf(stderr, "ended programs, as this process saw them end:\n");
  for (const EndedProgram& ended : m_ended) {
    std::fprintf(stderr, "  %+8.3f s  %s[%d] %s %d\n", (ended.wallMs - zeroMs) / 1000.0,
                 ended.name.c_str(), ended.pid, WIFSIGNALED(ended.status) ? "signal" : "exit",
                 WIFSIGNALED(ended.status) ? WTERMSIG(ended.status) : WEXITSTATUS(ended.status));
  }
}

UpdaterProcess& ChainRun::StartBoot() {
  m_runs.push_back(UpdaterProcess::StartWithArguments({Boot() + "/orvynboot.exe"}));
  return m_runs.back();
}

// Asks for the timeline anew at each poll, so events written meanwhile are seen. Passing an
// earlier event count as from leaves out a previous run's events. The result is empty when the
// bound passes.
std::optional<suite::TimelineEvent> ChainRun::WaitForEvent(
    const std::string& program, const std::string& event, uint32_t boundMs, size_t from,
    const std::function<bool(const suite::TimelineEvent&)>& accept) {
  std::optional<suite::TimelineEvent> found;
  WaitUntil(boundMs, [&] {
    found = e2e::FindEvent(Timeline(), program, event, from, accept);
    if (found)
      return true;
    return false;
  });
  return found;
}

std::vector<pid_t> ChainRun::ChainProcesses() const {
  return testsupport::ProcessesRunningFrom(Root());
}

// Compares only the start of the file name, so "orvynlauncher" finds both orvynlauncher.exe and
// orvynlauncher64.exe. It also still finds a program whose file was replaced while it runs,
// because Linux then appends " (deleted)" to the link. A process that ends during the search gives
// an error and is passed over.
std::optional<pid_t> ChainRun::FindProcess(const std::string& namePrefix) const {
  for (pid_t pid : ChainProcesses()) {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (!error && exe.filename().string().rfind(namePrefix, 0) == 0)
      return pid;
  }
  return std::nullopt;
}

// A program may start another between the listing and the signal, so the listing is repeated, up
// to three rounds of at most 5 s each. It returns without a result even if something is left.
void ChainRun::KillChain() const {
  for (int round = 0; round < 3; ++round) {
    for (pid_t pid : ChainProcesses())
      ::kill(pid, SIGKILL);
    if (WaitUntilChainEnded(5000))
      return;
  }
}

bool ChainRun::WaitUntilChainEnded(uint32_t boundMs) const {
  // Each look goes through every process of the machine.
  return testsupport::WaitUntil(
      [&] {
        ReapChain();
        return ChainProcesses().empty();
      },
      std::chrono::milliseconds(boundMs), std::chrono::milliseconds(20));
}

// Takes every ended child that is waiting, not only programs of the chain, and returns when none
// is left.
void ChainRun::ReapChain() const {
  for (;;) {
    // Looked at before it is collected: a collected process's name is gone.
    siginfo_t info{};
    // WNOWAIT leaves the process uncollected, so its /proc entry can still be read. A process
    // number of 0 means that children exist but none has ended.
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
      return;
    // The kernel keeps at most 15 characters of this name, so orvynlauncher64.exe appears as
    // orvynlauncher64.
    std::string name = ReadFile("/proc/" + std::to_string(info.si_pid) + "/comm");
    if (!name.empty() && name.back() == '\n')
      name.pop_back();
    int status = 0;
    if (::waitpid(info.si_pid, &status, WNOHANG) != info.si_pid)
      return;
    // This is the time of collection, which can be somewhat later than the end itself.
    const int64_t wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    m_ended.push_back({wallMs, name, info.si_pid, status});
  }
}

std::optional<GameClientRecord> ChainRun::WaitForGameClient(uint32_t boundMs) const {
  return WaitForGameClientRecord(ClientRecordPath(), std::chrono::milliseconds(boundMs),
                                 std::chrono::milliseconds(5), [&] {
                                   // Tells the wait when no process of the chain is left, since
                                   // then nobody remains who could write the record.
                                   ReapChain();
                                   return ChainProcesses().empty();
                                 });
}

// The server stalls after half the patch's bytes, 4,000,000 for a patch of 8,000,000. The wait
// ends at the first verified bytes, so fewer than half may be verified on return. The fault stays
// set until the caller lifts it.
bool ChainRun::HoldDownloadHalfway(const std::string& patch) {
  Publisher().SetDownloadFault(patch, tools::DownloadFault::Stall,
                               fs::file_size(Data() + "/" + patch) / 2);
  const std::string local = DownloadedPatch(patch);
  // Well before the downloader gives up after 30 s without a byte; the downloader puts verified
  // blocks on the disk a few MiB at a time.
  return CatchMoment(CHAIN_BOUND_MS, [&] { return VerifiedBytes(local) > 0; });
}

// The event alone comes too early, as no new data may be written yet; the size of the first data
// set shows that the install is really under way. False means one of the two waits ran out.
bool ChainRun::WaitUntilInstallingTheFirstGamePatch() {
  const std::string file = "D" + std::string(GAME_VERSION_1) + ".patch";
  if (!WaitForEvent(
          "updater", "install-begin", CHAIN_BOUND_MS, 0,
          [&](const suite::TimelineEvent& event) { return event.Detail("file") == file; }))
    return false;
  // Its first new data set appears while many are still to come.
  const std::string firstSet = Game() + "/arcpack/orvyn/100000.win32.dat0";
  return CatchMoment(CHAIN_BOUND_MS, [&] { return FileSize(firstSet) > 0; });
}

std::vector<tools::RecordedRequest> ChainRun::PatchRequests(const std::string& relative) const {
  return e2e::PatchRequests(m_publisher->FileRequests(), relative);
}

void ChainRun::ExpectTheInstallIsComplete() const {
  e2e::ExpectTheInstallIsComplete({Install(), Expected(), UserFolder(), m_installedAtStart,
                                   ORVYNFILECHECK_PATH, CHAIN_BOUND_MS});
}

void ChainRun::ExpectTheGameStartedWithValidArguments(const GameClientRecord& record) const {
  ExpectTheGameArguments(record, {{"client", "dx9"},  // no Direct3D 11 here
                                  {"arg.UserPath", UserFolder()}});
}

}  // namespace orvyn::e2e
