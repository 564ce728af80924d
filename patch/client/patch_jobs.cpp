/*
 * Adapts the version checks and patch downloads to one job interface by passing arguments from
 * records the caller owns to the object that does the exchange. The jobs hold references to those
 * records, which must outlive them.
 */
#include "patch/client/patch_jobs.h"

namespace orvyn::patch {

BootVersionCheckJob::BootVersionCheckJob(net::HttpSession& session, VersionCheckQuery& query,
                                         std::int32_t timeQuery, WallClock clock)
    : m_query(query), m_request(session, query.endpoint, timeQuery, std::move(clock)) {}

bool BootVersionCheckJob::Start(const Utf8String&) {
  return m_request.Send(m_query);
}

GameVersionCheckJob::GameVersionCheckJob(net::HttpSession& session, VersionCheckQuery& query)
    : m_query(query), m_request(session, query.endpoint) {}

BootPatchDownloadJob::BootPatchDownloadJob(net::HttpSession& session,
                                           BootPatchDownloadRecord& record, WallClock clock)
    : m_record(record), m_downloader(session, std::move(clock)) {}

bool BootPatchDownloadJob::Start(const PatchListEntry&) {
  // Without an entry the file is fetched from the start and no block is checked. With one, resume
  // is on and the entry supplies the expected size and hashes.
  if (!m_checkEntry)
    return m_downloader.Start(m_record.request, false, nullptr);
  DownloadResumeRecord record;
  if (!FillResumeRecordFromEntry(m_entry, record))
    return false;
  // The record may be a local because the downloader copies it before Start returns.
  return m_downloader.Start(m_record.request, true, &record);
}

GamePatchDownloadJob::GamePatchDownloadJob(net::HttpSession& session, PatchDownloadQuery& query,
                                           platform::Sleeper& sleeper, WallClock clock)
    : m_query(query),
      m_downloader(std::make_unique<HttpGamePatchDownloader>(session, query.tokenEndpoint, sleeper,
                                                             std::move(clock))) {}

bool GamePatchDownloadJob::Start(const PatchListEntry& entry) {
  return m_downloader->Start(m_query.uniqueId, m_query.patchUrl, m_query.downloadFolder, &entry);
}

}  // namespace orvyn::patch
