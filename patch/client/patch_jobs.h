#pragma once
// One uniform start / poll / cancel / collect shape over the four exchanges of the patch client.
// Every operation runs on the controlling thread. The records belong to the patch client and
// outlive their jobs.

#include <cstdint>
#include <memory>

#include "net/http/http_session.h"
#include "patch/client/http_game_patch_downloader.h"
#include "patch/client/patch_downloader.h"
#include "patch/client/patch_records.h"
#include "patch/client/version_check_request.h"
#include "platform/core/clock.h"

namespace orvyn::patch {

class VersionCheckJob {
 public:
  virtual ~VersionCheckJob() = default;
  virtual bool Start(const Utf8String& text) = 0;
  virtual bool IsBusy() = 0;
  virtual bool TakeResult() = 0;
  virtual void Cancel() = 0;
};

class PatchDownloadJob {
 public:
  virtual ~PatchDownloadJob() = default;
  virtual bool Start(const PatchListEntry& entry) = 0;
  virtual bool IsBusy() = 0;
  virtual bool TakeResult() = 0;
  virtual void Cancel() = 0;
  virtual void GetProgress() = 0;
};

class BootVersionCheckJob final : public VersionCheckJob {
 public:
  BootVersionCheckJob(net::HttpSession& session, VersionCheckQuery& query, std::int32_t timeQuery,
                      WallClock clock = SystemWallClock());
  bool Start(const Utf8String& ignored) override;
  bool IsBusy() override { return m_request.IsBusy(); }
  bool TakeResult() override { return m_request.TakeResult(m_query.result); }
  void Cancel() override { m_request.Cancel(); }

 private:
  VersionCheckQuery& m_query;
  BootVersionCheckRequest m_request;
};

class GameVersionCheckJob final : public VersionCheckJob {
 public:
  GameVersionCheckJob(net::HttpSession& session, VersionCheckQuery& query);
  bool Start(const Utf8String& sessionId) override { return m_request.Send(sessionId, m_query); }
  bool IsBusy() override { return m_request.IsBusy(); }
  bool TakeResult() override { return m_request.TakeResult(m_query.result); }
  void Cancel() override { m_request.Cancel(); }
  const GameVersionCheckRequest& GetRequest() const { return m_request; }

 private:
  VersionCheckQuery& m_query;
  GameVersionCheckRequest m_request;
};

class BootPatchDownloadJob final : public PatchDownloadJob {
 public:
  BootPatchDownloadJob(net::HttpSession& session, BootPatchDownloadRecord& record,
                       WallClock clock = SystemWallClock());
  // The entry is not read: the record's URL is downloaded. Its size and block hashes are checked
  // when Start is given them through SetEntryCheck.
  bool Start(const PatchListEntry& entry) override;
  bool IsBusy() override { return m_downloader.IsBusy(); }
  bool TakeResult() override { return m_downloader.Finish(m_record.result); }
  void Cancel() override { m_downloader.Cancel(); }
  void GetProgress() override { m_downloader.GetProgress(m_record.progress); }
  // Checks the download against this entry's size and block hashes (boot patches are code).
  void SetEntryCheck(const PatchListEntry* entry) {
    m_checkEntry = entry != nullptr;
    if (entry)
      m_entry = *entry;
  }
  PatchDownloader& GetDownloader() { return m_downloader; }

 private:
  BootPatchDownloadRecord& m_record;
  PatchDownloader m_downloader;
  bool m_checkEntry = false;
  PatchListEntry m_entry;
};

class GamePatchDownloadJob final : public PatchDownloadJob {
 public:
  GamePatchDownloadJob(net::HttpSession& session, PatchDownloadQuery& query,
                       platform::Sleeper& sleeper = platform::DefaultSystemSleeper(),
                       WallClock clock = SystemWallClock());
  bool Start(const PatchListEntry& entry) override;
  bool IsBusy() override { return m_downloader->IsBusy(); }
  bool TakeResult() override { return m_downloader->TakeResult(m_query.result); }
  void Cancel() override { m_downloader->CancelAndWait(); }
  void GetProgress() override { m_downloader->GetProgress(m_query.progress); }
  HttpGamePatchDownloader& GetWorker() { return *m_downloader; }

 private:
  PatchDownloadQuery& m_query;
  std::unique_ptr<HttpGamePatchDownloader> m_downloader;
};

}  // namespace orvyn::patch
