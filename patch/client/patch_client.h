#pragma once
// The one interface through which the launcher, the updater and the boot program talk to the
// version-check, token and patch servers: free functions over the process-wide state block
// (patch_client_state.h). Failures are codes on the calling thread's error stack; results are small
// numbers (patch_client_errors.h). Everything but the cancel requests runs on one controlling
// thread.

#include <cstdint>
#include <string>

#include "foundation/text/utf8_string.h"
#include "patch/client/patch_client_state.h"
#include "patch/client/patch_records.h"
#include "platform/core/clock.h"

namespace orvyn::patch {

// The texts PatchClient::Init takes: 0 unread, 1 repository word ("boot"/"game"), 2 host, 3 port,
// 4 repository prefix, 5 base version, 6 download folder, 7 target folder, 8 URL segment.
struct PatchClientSettings {
  const char* fields[9] = {};
};

inline constexpr std::size_t EXPANSION_VERSION_SLOT = 32;

namespace PatchClient {

void CreateContext();
bool InitSocketLayer();
bool ShutdownSocketLayer();
bool Init(std::int32_t fieldCount, const PatchClientSettings& settings, std::int32_t expansionCount,
          const char (*expansionVersions)[EXPANSION_VERSION_SLOT]);
void Shutdown();

void SetClientMode(std::int32_t mode);
bool IsMacMode();
void SetBootVersionCheckPort(std::int32_t port);
void SetGameSchemeHttp(std::int32_t flag);
void SetGameVersionCheckPort(std::int32_t port);
void SetTokenPort(std::int32_t port);
void SetRegion(std::int32_t region);
std::int32_t GetRegion();
void SetSessionId(const Utf8String& sessionId);
// Any thread may set or read the session id while the controlling thread's check runs.
Utf8String GetSessionId();
const Utf8String& GetLatestVersion();

// 1 done, 2 failed, 5 the boot check could not start.
std::int32_t CheckVersion(bool& upToDate, std::int32_t timeQuery, std::int32_t repositoryMode,
                          const char* modeBody, const char* bootVersion, const char* bodyOverride,
                          std::int32_t expansionCount);
VersionCheckQuery& GetBootVersionCheck();
VersionCheckQuery& GetGameVersionCheck();

// 1 started, 2 not started.
std::int32_t StartPatchDownload(const PatchListEntry& entry);
std::int32_t StartBootPatchDownload(const PatchListEntry& entry);
// 3 running, 5 finished, 6 cancelled, 2 failed.
std::int32_t PollPatchDownload();
std::int32_t PollBootPatchDownload();
// Any thread.
void RequestCancel();
bool PatchFileExists();
PatchDownloadQuery& GetPatchDownload();
BootPatchDownloadRecord& GetBootPatchDownload();
// Empty when the URL's last two segments are not plain names (see BuildLocalPatchPath).
Utf8String MakeLocalPatchPath(const Utf8String& url, const Utf8String& downloadFolder);

std::int32_t FormatFileHashEntry(const Utf8String& path, Utf8String& out);

// Settings of this port, given before Init: the PEM file of the authorities that sign the servers'
// certificates (empty: the system's; the ORVYN_CA_FILE environment value when never set), the
// folder the boot programs are searched upward from (empty: the program's own), and, for tests, the
// sleeper of every wait and the wall clock.
void SetCertificateAuthorityFile(const std::string& path);
void SetProgramFolder(const Utf8String& folder);
void SetSleeper(platform::Sleeper* sleeper);
void SetWallClock(WallClock clock);
// The patch engine's part of the block; replaces (and destroys) any earlier one.
void SetExtension(std::unique_ptr<PatchClientExtension> extension);

}  // namespace PatchClient

}  // namespace orvyn::patch
