#pragma once
// The patch client's operations that the launcher worker runs for the game: settings, the game
// version check, the downloads and the file check. The real one forwards to the process's patch
// client; tests play a version-check server and its downloads without a network.
#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "patch/client/patch_client.h"
#include "patch/client/patch_records.h"

namespace orvyn::launcher {

class GamePatchClient {
 public:
  virtual ~GamePatchClient() = default;

  virtual void SetGameSchemeHttp(int32_t flag) = 0;
  virtual void SetGameVersionCheckPort(int32_t port) = 0;
  virtual void SetTokenPort(int32_t port) = 0;
  virtual void SetClientMode(int32_t mode) = 0;
  virtual void SetSessionId(const foundation::Utf8String& sessionId) = 0;
  virtual foundation::Utf8String GetSessionId() = 0;

  virtual bool Init(int32_t fieldCount, const patch::PatchClientSettings& settings,
                    int32_t expansionCount,
                    const char (*expansionVersions)[patch::EXPANSION_VERSION_SLOT]) = 0;
  // The game check: 1 done, 2 failed, anything else not done.
  virtual int32_t CheckGameVersion(bool& upToDate, const char* bootVersion,
                                   int32_t expansionCount) = 0;
  virtual const patch::VersionCheckResult& GameVersionCheckResult() = 0;

  // 1 started, 2 not.
  virtual int32_t StartPatchDownload(const patch::PatchListEntry& entry) = 0;
  // 3 running, 5 finished, 6 cancelled, 2 failed.
  virtual int32_t PollPatchDownload() = 0;
  virtual bool PatchFileExists() = 0;
  virtual const patch::PatchDownloadQuery& GetPatchDownload() = 0;
  // Any thread.
  virtual void RequestCancel() = 0;

  // 0 started.
  virtual int32_t StartFileCheck(int32_t highestExpansion) = 0;
  // True while the check runs.
  virtual bool StepFileCheck() = 0;
  virtual void GetFileCheckProgress(uint64_t* done, uint64_t* total) = 0;
  virtual int32_t GetFileCheckErrorCode() = 0;
  virtual foundation::Utf8String GetFileCheckErrorFile() = 0;
};

class ProcessGamePatchClient final : public GamePatchClient {
 public:
  void SetGameSchemeHttp(int32_t flag) override;
  void SetGameVersionCheckPort(int32_t port) override;
  void SetTokenPort(int32_t port) override;
  void SetClientMode(int32_t mode) override;
  void SetSessionId(const foundation::Utf8String& sessionId) override;
  foundation::Utf8String GetSessionId() override;
  bool Init(int32_t fieldCount, const patch::PatchClientSettings& settings, int32_t expansionCount,
            const char (*expansionVersions)[patch::EXPANSION_VERSION_SLOT]) override;
  int32_t CheckGameVersion(bool& upToDate, const char* bootVersion,
                           int32_t expansionCount) override;
  const patch::VersionCheckResult& GameVersionCheckResult() override;
  int32_t StartPatchDownload(const patch::PatchListEntry& entry) override;
  int32_t PollPatchDownload() override;
  bool PatchFileExists() override;
  const patch::PatchDownloadQuery& GetPatchDownload() override;
  void RequestCancel() override;
  int32_t StartFileCheck(int32_t highestExpansion) override;
  bool StepFileCheck() override;
  void GetFileCheckProgress(uint64_t* done, uint64_t* total) override;
  int32_t GetFileCheckErrorCode() override;
  foundation::Utf8String GetFileCheckErrorFile() override;
};

}  // namespace orvyn::launcher
