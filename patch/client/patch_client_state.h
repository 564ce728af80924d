#pragma once
// The patch client's process-wide state block. The patch client's own operations (patch_client.h)
// and the install and file-check operations of the patch engine work on this one block; the
// engine reaches it through GetPatchClientState() and hooks its own parts in through
// PatchClientExtension.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/text/utf8_string.h"
#include "net/http/http_session.h"
#include "patch/client/http_client_updater.h"
#include "patch/client/patch_jobs.h"
#include "patch/client/patch_records.h"
#include "platform/core/clock.h"

namespace orvyn::patch {

using foundation::Utf8String;

// Owns the HTTP session and its pump thread.
struct PatchClientContext {
  PatchClientContext();
  virtual ~PatchClientContext();
  PatchClientContext(const PatchClientContext&) = delete;
  PatchClientContext& operator=(const PatchClientContext&) = delete;

  bool networkStarted = false;
  std::unique_ptr<net::HttpSession> session;
  std::unique_ptr<HttpClientUpdater> updater;
};

struct PatchClientState;

// What the patch engine adds to the block: its installers, the file-check driver. Init calls
// OnInit after it has cleared the install and file-check items below; Shutdown calls OnShutdown
// before the session goes, and the extension is destroyed with the block.
class PatchClientExtension {
 public:
  virtual ~PatchClientExtension() = default;
  virtual void OnInit(PatchClientState& state) { (void)state; }
  virtual void OnShutdown(PatchClientState& state) { (void)state; }
};

struct PatchClientState {
  std::unique_ptr<PatchClientContext> context;
  std::int32_t clientMode = 0;
  std::int32_t bootVersionCheckPort = 0;
  std::int32_t gameSchemeHttp = 0;
  std::int32_t gameVersionCheckPort = 0;
  std::int32_t tokenPort = 0;

  Utf8String repositoryWord;
  Utf8String host;
  std::int32_t port = 0;
  Utf8String repositoryPrefix;
  Utf8String baseVersion;
  Utf8String urlSegment;
  std::vector<Utf8String> expansionVersions;
  Utf8String downloadFolder;
  Utf8String targetFolder;

  VersionCheckQuery bootQuery;
  std::unique_ptr<PatchDownloadJob> bootDownloadJob;
  VersionCheckQuery gameQuery;
  BootPatchDownloadRecord bootDownload;
  PatchDownloadQuery gameDownload;
  std::unique_ptr<PatchDownloadJob> gameDownloadJob;
  std::atomic<bool> downloadCancel{false};
  bool pumpStarted = false;
  bool patchFileExists = false;
  std::int32_t region = 0;
  // Guarded by its lock: the login sets it on another thread than the check that uses it.
  std::mutex sessionIdLock;
  Utf8String sessionId;
  Utf8String latestVersion;
  bool socketLayerLive = false;

  // Install and file-check items (the patch engine's operations read and write them).
  std::int32_t fileCheckExpansionLimit = 0;
  std::atomic<bool> installCancel{false};
  std::uint64_t installProgressDone = 0;
  std::uint64_t installProgressTotal = 0;
  std::uint64_t fileCheckProgressDone = 0;
  std::uint64_t fileCheckProgressTotal = 0;
  std::unique_ptr<PatchClientExtension> extension;

  // Settings of this port: the certificate authorities that sign the servers' certificates (empty:
  // the system's), where the boot programs are looked for, and the waits and clock.
  std::string caBundle;
  Utf8String programFolder;
  platform::Sleeper* sleeper = nullptr;
  WallClock wallClock;
};

PatchClientState& GetPatchClientState();

}  // namespace orvyn::patch
