#pragma once
// The worker that fetches one game patch file: the token request first, then a resuming download
// checked against the patch list entry's block hashes. It runs on its own thread, pinned to the
// first processor; the controlling thread starts, polls, cancels and collects it.

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/errors/error_code_list.h"
#include "foundation/threads/worker_thread.h"
#include "net/http/http_session.h"
#include "patch/client/download_resume_record.h"
#include "patch/client/patch_downloader.h"
#include "patch/client/patch_records.h"
#include "patch/client/patch_token_request.h"
#include "platform/core/clock.h"

namespace orvyn::patch {

enum GamePatchDownloadState : std::int32_t {
  GAME_DOWNLOAD_IDLE = 0,
  GAME_DOWNLOAD_STARTED = 1,
  GAME_DOWNLOAD_TOKEN = 2,
  GAME_DOWNLOAD_TOKEN_ANSWERED = 3,
  GAME_DOWNLOAD_RUNNING = 4,
  GAME_DOWNLOAD_FINISHED = 5,
};

// Digests of an entry's hash list into a record (has-hashes, block size, total size, hashes);
// false with 20520 (more than 256) or 20521 (a digest that is not 40 hexadecimal digits, or
// blocks of 0 bytes).
bool FillResumeRecordFromEntry(const PatchListEntry& entry, DownloadResumeRecord& record);

class HttpGamePatchDownloader : public foundation::WorkerThread {
 public:
  HttpGamePatchDownloader(net::HttpSession& session, const PatchEndpoint& tokenEndpoint,
                          platform::Sleeper& sleeper = platform::DefaultSystemSleeper(),
                          WallClock clock = SystemWallClock());
  ~HttpGamePatchDownloader() override;

  bool Start(const Utf8String& uniqueId, const Utf8String& patchUrl,
             const Utf8String& downloadFolder, const PatchListEntry* entry);
  bool IsBusy() const;
  bool TakeResult(PatchDownloadResult& out);
  std::int32_t CancelAndWait();
  void GetProgress(PatchDownloadProgress& progress) { m_downloader.GetProgress(progress); }
  std::int32_t GetDownloadState() const { return m_state.load(); }
  PatchDownloader& GetDownloader() { return m_downloader; }

 protected:
  bool Init() override;
  std::int32_t Step() override;
  void Exit() override;

 private:
  void WaitWhile(const std::function<bool()>& busy);

  PatchTokenRequest m_tokenRequest;
  PatchDownloader m_downloader;
  std::atomic<std::int32_t> m_state{GAME_DOWNLOAD_IDLE};
  Utf8String m_uniqueId;
  Utf8String m_patchUrl;
  Utf8String m_downloadFolder;
  Utf8String m_downloadUrl;
  PatchDownloadResult m_result;
  foundation::ErrorCodeList m_errorList;
  DownloadResumeRecord m_record;
  platform::Sleeper& m_sleeper;
};

}  // namespace orvyn::patch
