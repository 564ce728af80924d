/*
 * Runs the version checks and patch downloads over one process-wide state block. CreateContext
 * builds the network session and its pump, Init loads the settings and starts the pump, and only
 * then can checks and downloads go out. A version check blocks its caller until the answer is in,
 * while a download is started into a slot and then polled until it finishes, fails or is
 * cancelled. The game check leaves the unique id that a later game download sends with its token
 * request. Jobs work on records inside the state block and on the session, so they are brought to
 * rest before either is reset.
 */
#include "patch/client/patch_client.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/threads/thread_registry.h"
#include "net/socket/net_manager.h"
#include "patch/client/boot_program_hashes.h"
#include "patch/client/local_patch_path.h"
#include "patch/client/patch_client_errors.h"
#include "platform/core/environment.h"
#include "platform/system/known_folders.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;

namespace {

constexpr std::uint32_t kCheckPollMs = 100;
constexpr int kHttpsPort = 443;
constexpr const char* kTokenPath = "/gen_token";

// The pointer in the state is borrowed: whoever sets a sleeper keeps it alive while waits or jobs
// may use it.
platform::Sleeper& Sleeper() {
  auto& state = GetPatchClientState();
  return state.sleeper != nullptr ? *state.sleeper : platform::DefaultSystemSleeper();
}

WallClock Clock() {
  auto& state = GetPatchClientState();
  return state.wallClock ? state.wallClock : SystemWallClock();
}

// A folder that was set wins over the executable's own; empty text means the executable's path
// could not be had.
Utf8String ProgramFolder() {
  auto& state = GetPatchClientState();
  if (!state.programFolder.IsEmpty())
    return state.programFolder;
  const auto exe = platform::GetModuleFileName();
  if (!exe)
    return Utf8String();
  std::string folder = *exe;
  if (const auto slash = folder.rfind('/'); slash != std::string::npos)
    folder.resize(slash);
  return Utf8String(folder.c_str());
}

// A null text reads as empty, so callers need no null check; index must stay within the nine
// fields.
Utf8String Field(const PatchClientSettings& settings, int index) {
  const char* text = settings.fields[index];
  return Utf8String(text != nullptr ? text : "");
}

// The job is cancelled and has come to rest before it goes, so no callback outlives it.
void DestroyJob(std::unique_ptr<PatchDownloadJob>& job) {
  if (!job)
    return;
  job->Cancel();
  // Cancel does not by itself mean the job has stopped, so this blocks the caller, looking again
  // every millisecond, until it has.
  while (job->IsBusy())
    Sleeper().SleepMs(1);
  job.reset();
}

// Before a download start: the session must be there; the slot's previous job is cancelled and
// gone before its record is refilled, and a cancel asked for before this start is forgotten.
bool ClearForDownload(std::unique_ptr<PatchDownloadJob>& slot) {
  auto& state = GetPatchClientState();
  if (!state.context || !state.context->session) {
    foundation::ErrorBreakHook(nullptr);
    return false;
  }
  DestroyJob(slot);
  state.downloadCancel.store(false);
  return true;
}

// The slot owns the job before Start runs and keeps it even when Start fails; the next start of
// that kind, Init or Shutdown destroys it.
std::int32_t StartDownloadJob(std::unique_ptr<PatchDownloadJob>& slot,
                              std::unique_ptr<PatchDownloadJob> job, const PatchListEntry& entry) {
  slot = std::move(job);
  if (slot->Start(entry))
    return PATCH_RESULT_DONE;
  foundation::ErrorBreakHook(nullptr);
  return PATCH_RESULT_FAILED;
}

// One step of a download's life: while the job is busy it passes on a cancel and refreshes the
// progress, and once at rest it sorts the outcome into finished, cancelled or failed. Only a
// finished job leaves its slot here.
std::int32_t PollJob(std::unique_ptr<PatchDownloadJob>& job) {
  auto& state = GetPatchClientState();
  if (!job) {
    foundation::ErrorBreakHook(nullptr);
    return PATCH_RESULT_FAILED;
  }
  if (job->IsBusy()) {
    // The flag is read but not cleared, because the poll that finds the job at rest needs it to
    // tell a cancel from a failure.
    if (state.downloadCancel.load())
      job->Cancel();
    job->GetProgress();
    return PATCH_RESULT_RUNNING;
  }
  // The result is tried before the cancel flag, so a download that completed despite a late cancel
  // still counts as finished. The progress is refreshed once more, since the last busy poll may
  // have seen less than the final amount.
  if (job->TakeResult()) {
    job->GetProgress();
    job.reset();
    return PATCH_RESULT_FINISHED;
  }
  // The exchange uses the request up, so one cancel is reported as cancelled once; a further poll
  // of the same job without a result reports failure.
  if (state.downloadCancel.exchange(false))
    return PATCH_RESULT_CANCELLED;
  foundation::ErrorBreakHook(nullptr);
  return PATCH_RESULT_FAILED;
}

}  // namespace

PatchClientContext::PatchClientContext() = default;

// The updater was given a raw pointer to the session, so it goes first. The network is shut down
// and the remaining threads stopped only if this context started them.
PatchClientContext::~PatchClientContext() {
  updater.reset();
  session.reset();
  if (networkStarted) {
    networkStarted = false;
    net::NetManager::Shutdown();
    if (auto* registry = foundation::ThreadRegistry::Get())
      registry->StopAllAndDestroy();
  }
}

PatchClientState& GetPatchClientState() {
  // Built on the first call, which the language makes thread-safe, and kept until the process
  // ends; references to it stay valid across Shutdown.
  static PatchClientState state;
  return state;
}

namespace PatchClient {

// A second call while a context exists does nothing. The context is put into the state last, so no
// half-built one is ever seen there.
void CreateContext() {
  auto& state = GetPatchClientState();
  if (state.context)
    return;
  auto context = std::make_unique<PatchClientContext>();
  foundation::ThreadRegistry::Create();
  net::NetManager::Startup();
  context->networkStarted = true;
  context->session = std::make_unique<net::HttpSession>();
  context->updater = std::make_unique<HttpClientUpdater>();
  state.context = std::move(context);
}

// The flag pairs each initialisation with one release, however often either function is called. It
// is separate from the context, so Shutdown leaves the socket layer alone.
bool InitSocketLayer() {
  auto& state = GetPatchClientState();
  if (!state.socketLayerLive) {
    net::InitSocketGlobals();
    state.socketLayerLive = true;
  }
  return true;
}

bool ShutdownSocketLayer() {
  auto& state = GetPatchClientState();
  if (state.socketLayerLive) {
    net::ReleaseSocketGlobals();
    state.socketLayerLive = false;
  }
  return true;
}

bool Init(std::int32_t fieldCount, const PatchClientSettings& settings, std::int32_t expansionCount,
          const char (*expansionVersions)[EXPANSION_VERSION_SLOT]) {
  auto& state = GetPatchClientState();
  // Fields 1 to 7 are read unconditionally, so at least eight texts, counted from index 0, must be
  // given. A refusal here or just below leaves the earlier settings and jobs as they were.
  if (fieldCount <= 7)
    return false;
  if (!state.context) {
    foundation::ErrorBreakHook(nullptr);
    return false;
  }
  // Old jobs must rest before the settings and counters change, and a cancel meant for them must
  // not reach the next download.
  DestroyJob(state.bootDownloadJob);
  DestroyJob(state.gameDownloadJob);
  state.downloadCancel.store(false);
  state.patchFileExists = false;
  state.installCancel.store(false);
  state.installProgressDone = state.installProgressTotal = 0;
  state.fileCheckProgressDone = state.fileCheckProgressTotal = 0;
  if (state.extension)
    state.extension->OnInit(state);

  state.repositoryWord = Field(settings, 1);
  state.host = Field(settings, 2);
  state.repositoryPrefix = Field(settings, 4);
  state.baseVersion = Field(settings, 5);
  // strtol gives 0 for text without a leading number and stops at the first other character: "80x"
  // becomes 80.
  state.port = static_cast<std::int32_t>(std::strtol(Field(settings, 3).CStr(), nullptr, 10));
  state.downloadFolder = Field(settings, 6);
  state.targetFolder = Field(settings, 7);
  // With a count of 8 the segment is "http"; with 9 it is field 8, even if that is empty.
  state.urlSegment = fieldCount > 8 ? Field(settings, 8) : Utf8String("http");

  state.expansionVersions.clear();
  // A null array or a count of 0 or less leaves the list empty. The length is bounded because a
  // version that fills all 32 bytes of its slot has no terminator.
  for (std::int32_t i = 0; expansionVersions != nullptr && i < expansionCount; ++i) {
    state.expansionVersions.emplace_back(expansionVersions[i],
                                         ::strnlen(expansionVersions[i], EXPANSION_VERSION_SLOT));
  }

  auto& context = *state.context;
  // A repeated Init keeps the open session, so a changed client mode or authority file has no
  // effect on it. They are read again only after Shutdown and a new CreateContext.
  if (state.pumpStarted)
    return context.updater->Restart();

  if (!context.networkStarted) {
    foundation::ThreadRegistry::Create();
    net::NetManager::Startup();
    context.networkStarted = true;
  }
  net::HttpSessionSettings sessionSettings;
  sessionSettings.agent = state.clientMode == 2 ? "ORVYN-MAC PATCH CLIENT" : "ORVYN PATCH CLIENT";
  sessionSettings.caBundle = state.caBundle;
  // The path set by the caller comes first, then the environment; with neither, the bundle stays
  // empty.
  if (sessionSettings.caBundle.empty()) {
    if (const auto file = platform::GetEnvironmentValue("ORVYN_CA_FILE"))
      sessionSettings.caBundle = *file;
  }
  // The session may already be open when an earlier Init got this far but could not start the
  // pump; that attempt is then resumed.
  if (!context.session->IsOpen() && !context.session->Open(sessionSettings)) {
    foundation::ErrorBreakHook(nullptr);
    return false;
  }
  // The pump is given its session before it starts, and pumpStarted is set only on success, so a
  // failed start can be tried again through Init.
  context.updater->SetSession(context.session.get());
  if (!context.updater->Start(0, 0))
    return false;
  state.pumpStarted = true;
  return true;
}

void Shutdown() {
  auto& state = GetPatchClientState();
  if (!state.context)
    return;
  // Jobs first: their requests and callbacks need the session and the pump until they rest.
  DestroyJob(state.bootDownloadJob);
  DestroyJob(state.gameDownloadJob);
  if (state.extension)
    state.extension->OnShutdown(state);
  auto& context = *state.context;
  // The pump goes before the session closes, because it holds a plain pointer to it.
  context.updater.reset();
  if (context.session)
    context.session->Close();
  context.session.reset();
  // The context's destructor now finds both members empty and does the rest: network shutdown,
  // then the thread registry. Init fails after this until CreateContext is called again.
  state.context.reset();
  state.pumpStarted = false;
}

void SetClientMode(std::int32_t mode) {
  GetPatchClientState().clientMode = mode;
}
bool IsMacMode() {
  return GetPatchClientState().clientMode == 2;
}
void SetBootVersionCheckPort(std::int32_t port) {
  GetPatchClientState().bootVersionCheckPort = port;
}
void SetGameSchemeHttp(std::int32_t flag) {
  GetPatchClientState().gameSchemeHttp = flag;
}
void SetGameVersionCheckPort(std::int32_t port) {
  GetPatchClientState().gameVersionCheckPort = port;
}
void SetTokenPort(std::int32_t port) {
  GetPatchClientState().tokenPort = port;
}
void SetRegion(std::int32_t region) {
  GetPatchClientState().region = region;
}
std::int32_t GetRegion() {
  return GetPatchClientState().region;
}
void SetSessionId(const Utf8String& sessionId) {
  auto& state = GetPatchClientState();
  const std::lock_guard<std::mutex> lock(state.sessionIdLock);
  state.sessionId = sessionId;
}
// Returns a copy made under the lock; a reference would let the caller read the text while another
// thread replaces it.
Utf8String GetSessionId() {
  auto& state = GetPatchClientState();
  const std::lock_guard<std::mutex> lock(state.sessionIdLock);
  return state.sessionId;
}
// The reference points into the state block, so its text changes with the next successful game
// check.
const Utf8String& GetLatestVersion() {
  return GetPatchClientState().latestVersion;
}
VersionCheckQuery& GetBootVersionCheck() {
  return GetPatchClientState().bootQuery;
}
VersionCheckQuery& GetGameVersionCheck() {
  return GetPatchClientState().gameQuery;
}
PatchDownloadQuery& GetPatchDownload() {
  return GetPatchClientState().gameDownload;
}
BootPatchDownloadRecord& GetBootPatchDownload() {
  return GetPatchClientState().bootDownload;
}
bool PatchFileExists() {
  return GetPatchClientState().patchFileExists;
}
// Nothing stops at once: the request takes effect at the next poll, and without polling the
// download runs on. One flag serves both the boot and the game slot.
void RequestCancel() {
  GetPatchClientState().downloadCancel.store(true);
}

void SetCertificateAuthorityFile(const std::string& path) {
  GetPatchClientState().caBundle = path;
}
void SetProgramFolder(const Utf8String& folder) {
  GetPatchClientState().programFolder = folder;
}
void SetSleeper(platform::Sleeper* sleeper) {
  GetPatchClientState().sleeper = sleeper;
}
void SetWallClock(WallClock clock) {
  GetPatchClientState().wallClock = std::move(clock);
}
void SetExtension(std::unique_ptr<PatchClientExtension> extension) {
  GetPatchClientState().extension = std::move(extension);
}

Utf8String MakeLocalPatchPath(const Utf8String& url, const Utf8String& downloadFolder) {
  Utf8String path;
  if (!BuildLocalPatchPath(url, downloadFolder, path))
    return Utf8String();
  return path;
}

std::int32_t FormatFileHashEntry(const Utf8String& path, Utf8String& out) {
  return patch::FormatFileHashEntry(path, out, Sleeper());
}

// Blocks the controlling thread through one whole check. The repository word from Init picks the
// boot or the game branch; timeQuery matters only to the former, and the mode, bodies and
// expansion count only to the latter. upToDate is false unless the check succeeded with an empty
// patch list, so read it together with the return value.
std::int32_t CheckVersion(bool& upToDate, std::int32_t timeQuery, std::int32_t repositoryMode,
                          const char* modeBody, const char* bootVersion, const char* bodyOverride,
                          std::int32_t expansionCount) {
  auto& state = GetPatchClientState();
  upToDate = false;
  const bool boot = state.repositoryWord == "boot";
  if (!boot && state.repositoryWord != "game") {
    Errors::Push(ERR_REPOSITORY_WORD);
    return PATCH_RESULT_FAILED;
  }
  if (!state.context || !state.context->session) {
    Errors::Push(boot ? ERR_BOOT_CHECK_START : ERR_GAME_CHECK_START);
    // A boot check that could not start has its own result, so the caller can tell it from one
    // that ran and failed; the game check makes no such difference.
    return boot ? PATCH_RESULT_FINISHED : PATCH_RESULT_FAILED;
  }
  auto& session = *state.context->session;

  if (boot) {
    auto& query = state.bootQuery;
    // Boot patches are code that runs: asked for over verified TLS like the game's.
    query.endpoint = {Utf8String("https"), state.host,
                      state.bootVersionCheckPort != 0 ? state.bootVersionCheckPort : state.port,
                      Utf8String()};
    query.platform = "win32";
    query.urlSegment = state.urlSegment;
    query.repository = state.repositoryPrefix + "_boot";
    query.version = state.baseVersion;
    // The job is given the query in the state block, and the answer is read back from there, so it
    // stays available through GetBootVersionCheck after the job is gone.
    BootVersionCheckJob job(session, query, timeQuery, Clock());
    if (!job.Start(Utf8String())) {
      Errors::Push(ERR_BOOT_CHECK_START);
      return PATCH_RESULT_FINISHED;
    }
    while (job.IsBusy())
      Sleeper().SleepMs(kCheckPollMs);
    if (!job.TakeResult()) {
      Errors::Push(ERR_BOOT_CHECK_FAILED);
      return PATCH_RESULT_FAILED;
    }
    upToDate = query.result.patchList.empty();
    return PATCH_RESULT_DONE;
  }

  auto& query = state.gameQuery;
  // Cleared before anything can fail, so that a failed check does not leave the previous patch
  // list to be downloaded from.
  query.result.patchList.clear();
  // A port of 0 means not set: with gameVersionCheckPort 0 and port 8080 the request goes to 8080,
  // with 9000 and 8080 to 9000.
  query.endpoint = {Utf8String(state.gameSchemeHttp != 0 ? "http" : "https"), state.host,
                    state.gameVersionCheckPort != 0 ? state.gameVersionCheckPort : state.port,
                    Utf8String()};
  query.platform = "win32";
  query.urlSegment = state.urlSegment;
  if (repositoryMode == 0) {
    query.repository = state.repositoryPrefix + "_game";
  } else if (repositoryMode == 1) {
    query.repository = "zavidazo_vuzozov_game";
  } else {
    query.repository = "orvyn_monitor_game";
  }
  query.version = state.baseVersion;
  // An override wins in every mode, then the mode's own body for modes other than 0. Only mode 0
  // without an override hashes the boot programs, and if that fails no request is sent.
  if (bodyOverride != nullptr) {
    query.postBody = bodyOverride;
  } else if (repositoryMode != 0) {
    query.postBody = modeBody != nullptr ? modeBody : "";
  } else {
    Utf8String line;
    if (!BuildBootProgramHashLine(Utf8String(bootVersion != nullptr ? bootVersion : ""),
                                  ProgramFolder(), line, Sleeper())) {
      return PATCH_RESULT_FAILED;
    }
    query.postBody = line;
  }
  query.expansionVersions.clear();
  // Names count from 1 while the list counts from 0, and the shorter of the two counts wins: an
  // expansionCount of 3 with two known versions sends ex1 and ex2.
  for (std::int32_t n = 1;
       n <= expansionCount && static_cast<std::size_t>(n) <= state.expansionVersions.size(); ++n) {
    query.expansionVersions.emplace_back(Utf8String(("ex" + std::to_string(n)).c_str()),
                                         state.expansionVersions[static_cast<std::size_t>(n - 1)]);
  }
  GameVersionCheckJob job(session, query);
  Utf8String sessionId;
  {
    // Taken whole: a login meanwhile is the next check's.
    const std::lock_guard<std::mutex> lock(state.sessionIdLock);
    sessionId = state.sessionId;
    state.sessionId = Utf8String();
  }
  const bool started = job.Start(sessionId);
  if (!started) {
    Errors::Push(ERR_GAME_CHECK_START);
    return PATCH_RESULT_FAILED;
  }
  while (job.IsBusy())
    Sleeper().SleepMs(kCheckPollMs);
  if (!job.TakeResult()) {
    Errors::Push(ERR_GAME_CHECK_FAILED);
    return PATCH_RESULT_FAILED;
  }
  SetSessionId(query.result.uniqueId);
  // No patches means the base version is the latest. Otherwise the last entry names it, which
  // relies on the list running from oldest to newest.
  if (query.result.patchList.empty()) {
    upToDate = true;
    state.latestVersion = state.baseVersion;
  } else {
    state.latestVersion = query.result.patchList.back().versionName;
  }
  return PATCH_RESULT_DONE;
}

// Needs an earlier successful game check, whose unique id goes into the token request. The token
// port falls back to 443, not to the port from Init as the version checks do.
std::int32_t StartPatchDownload(const PatchListEntry& entry) {
  auto& state = GetPatchClientState();
  if (!ClearForDownload(state.gameDownloadJob))
    return PATCH_RESULT_FAILED;
  auto& query = state.gameDownload;
  query.tokenEndpoint = {Utf8String("https"), state.host,
                         state.tokenPort != 0 ? state.tokenPort : kHttpsPort,
                         Utf8String(kTokenPath)};
  query.uniqueId = state.gameQuery.result.uniqueId;
  query.patchUrl = entry.url;
  query.downloadFolder = state.downloadFolder;
  // Emptied so that the getters do not show the previous download's outcome or progress before the
  // first poll.
  query.result = PatchDownloadResult{};
  query.progress = PatchDownloadProgress{};
  const Utf8String local = MakeLocalPatchPath(entry.url, state.downloadFolder);
  // Looked up before the job starts, since the download itself may create the file. A URL that
  // gives no local path counts as no file.
  state.patchFileExists = !local.IsEmpty() && foundation::FileUtil::IsFile(local);
  return StartDownloadJob(
      state.gameDownloadJob,
      std::make_unique<GamePatchDownloadJob>(*state.context->session, query, Sleeper(), Clock()),
      entry);
}

// Unlike the game download, this one is given no token endpoint or unique id: the record holds
// just the URL and the folder.
std::int32_t StartBootPatchDownload(const PatchListEntry& entry) {
  auto& state = GetPatchClientState();
  if (!ClearForDownload(state.bootDownloadJob))
    return PATCH_RESULT_FAILED;
  auto& record = state.bootDownload;
  record.request.patchUrl = entry.url;
  record.request.downloadFolder = state.downloadFolder;
  record.result = PatchDownloadResult{};
  record.progress = PatchDownloadProgress{};
  auto job = std::make_unique<BootPatchDownloadJob>(*state.context->session, record, Clock());
  // Set before StartDownloadJob, which starts the job at once.
  job->SetEntryCheck(&entry);
  return StartDownloadJob(state.bootDownloadJob, std::move(job), entry);
}

std::int32_t PollPatchDownload() {
  return PollJob(GetPatchClientState().gameDownloadJob);
}
std::int32_t PollBootPatchDownload() {
  return PollJob(GetPatchClientState().bootDownloadJob);
}

}  // namespace PatchClient

}  // namespace orvyn::patch
