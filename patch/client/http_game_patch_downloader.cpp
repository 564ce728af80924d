/*
 * Fetches one game patch on its own thread: a token request turns the patch URL into a download
 * URL, then the downloader fetches that file. Start resets the results and launches the thread,
 * Init, Step and Exit run on it, and TakeResult hands over the outcome once m_state is idle or
 * finished. m_state keeps the two sides apart: the result and the error list are filled while it
 * reads busy and handed out only afterwards.
 */
#include "patch/client/http_game_patch_downloader.h"

#include <string>

#include "foundation/errors/error_code_stack.h"
#include "foundation/threads/thread_calls.h"
#include "foundation/threads/thread_registry.h"
#include "patch/client/patch_client_errors.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

// Splits the comma-separated hash list into digests. An empty list counts as one empty piece and
// fails as a bad hash; a false return can leave the record partly filled.
bool FillResumeRecordFromEntry(const PatchListEntry& entry, DownloadResumeRecord& record) {
  record.hasHashes = 1;
  record.hashBlockSize = entry.hashBlockSize;
  record.totalSize = entry.patchSize;
  const std::string list(entry.hashList.CStr(), entry.hashList.ByteLength());
  std::size_t pieces = 1;
  for (char c : list)
    pieces += c == ',' ? 1 : 0;
  if (pieces > DownloadResumeRecord::MAX_HASHES) {
    Errors::Push(ERR_DOWNLOAD_TOO_MANY_HASHES);
    return false;
  }
  record.hashCount = pieces;
  std::size_t start = 0;
  for (std::size_t index = 0; index < pieces; ++index) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos)
      end = list.size();
    const std::string_view piece(list.data() + start, end - start);
    for (std::size_t i = 0; i < DownloadResumeRecord::DIGEST_SIZE; ++i) {
      // A piece too short for this digit gives -1, the same as a character that is not hex.
      const int high = 2 * i < piece.size() ? HexDigit(piece[2 * i]) : -1;
      const int low = 2 * i + 1 < piece.size() ? HexDigit(piece[2 * i + 1]) : -1;
      if (high < 0 || low < 0) {
        Errors::Push(ERR_DOWNLOAD_BAD_HASH);
        return false;
      }
      // The digits a7 become 10 * 16 + 7 = 167.
      record.digests[index][i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    start = end + 1;
  }
  if (record.hashBlockSize == 0) {
    Errors::Push(ERR_DOWNLOAD_BAD_HASH);
    return false;
  }
  return true;
}

HttpGamePatchDownloader::HttpGamePatchDownloader(net::HttpSession& session,
                                                 const PatchEndpoint& tokenEndpoint,
                                                 platform::Sleeper& sleeper, WallClock clock)
    : foundation::WorkerThread(false, "HttpGamePatchDownloader", 0),
      m_tokenRequest(session, tokenEndpoint),
      m_downloader(session, std::move(clock)),
      m_sleeper(sleeper) {}

HttpGamePatchDownloader::~HttpGamePatchDownloader() {
  // The thread must be gone before the requests it drives are destroyed.
  CancelAndWait();
  Stop();
}

bool HttpGamePatchDownloader::IsBusy() const {
  const auto state = m_state.load();
  return state != GAME_DOWNLOAD_IDLE && state != GAME_DOWNLOAD_FINISHED;
}

bool HttpGamePatchDownloader::Start(const Utf8String& uniqueId, const Utf8String& patchUrl,
                                    const Utf8String& downloadFolder, const PatchListEntry* entry) {
  if (IsBusy()) {
    Errors::Push(ERR_DOWNLOAD_BUSY);
    return false;
  }
  Errors::Clear();
  m_errorList.clear();
  m_record = DownloadResumeRecord{};
  m_record.recordSize = 0;
  m_result = PatchDownloadResult{};
  if (entry != nullptr && !FillResumeRecordFromEntry(*entry, m_record))
    return false;
  m_uniqueId = uniqueId;
  m_patchUrl = patchUrl;
  m_downloadFolder = downloadFolder;
  // Set before the thread starts: IsBusy then already covers the new run, and the FINISHED of a
  // quick run is not overwritten.
  m_state.exchange(GAME_DOWNLOAD_STARTED);
  if (!Restart()) {
    m_state.exchange(GAME_DOWNLOAD_IDLE);
    Errors::Push(ERR_DOWNLOAD_THREAD);
    return false;
  }
  return true;
}

bool HttpGamePatchDownloader::Init() {
  foundation::ThreadRegistry::SetCurrentThreadIdealProcessor(0);
  foundation::ThreadRegistry::SetCurrentThreadAffinityMask(1);
  SetAffinityMask(1);
  return true;
}

void HttpGamePatchDownloader::WaitWhile(const std::function<bool()>& busy) {
  bool cancelled = false;
  while (busy()) {
    // A stop asked of the thread ends the exchange; the wait is then for its cancel to land.
    if (!cancelled && IsStopRequested()) {
      // Sent once per WaitWhile call, as the flag is local: the download's wait sends its own
      // cancel.
      m_tokenRequest.Cancel();
      m_downloader.Cancel();
      cancelled = true;
    }
    foundation::SleepMs(1);
  }
}

std::int32_t HttpGamePatchDownloader::Step() {
  if (!m_tokenRequest.Send({m_uniqueId, m_patchUrl}))
    return 1;
  m_state.exchange(GAME_DOWNLOAD_TOKEN);
  WaitWhile([this] { return m_tokenRequest.IsBusy(); });
  if (!m_tokenRequest.TakeResult(m_downloadUrl)) {
    // TakeResult reads an empty error list as success, so a failure that left no code needs this
    // one.
    if (Errors::IsEmpty())
      Errors::Push(ERR_DOWNLOAD_SILENT_FAILURE);
    return 1;
  }
  m_state.exchange(GAME_DOWNLOAD_TOKEN_ANSWERED);
  const PatchDownloadRequest request{m_downloadUrl, m_uniqueId, m_downloadFolder};
  if (!m_downloader.Start(request, true, &m_record))
    return 1;
  m_state.exchange(GAME_DOWNLOAD_RUNNING);
  WaitWhile([this] { return m_downloader.IsBusy(); });
  if (!m_downloader.Finish(m_result) && Errors::IsEmpty())
    Errors::Push(ERR_DOWNLOAD_SILENT_FAILURE);
  return 1;
}

void HttpGamePatchDownloader::Exit() {
  const auto& inner = m_downloader.GetErrorList();
  foundation::AppendErrorCodeList(inner, m_errorList);
  // The downloader's own codes take precedence; the stack left by Step is copied only when there
  // are none.
  if (inner.empty())
    Errors::CopyToList(m_errorList);
  // Must come last: it turns IsBusy false, after which TakeResult may read the list and Start may
  // clear it.
  m_state.exchange(GAME_DOWNLOAD_FINISHED);
}

bool HttpGamePatchDownloader::TakeResult(PatchDownloadResult& out) {
  if (IsBusy()) {
    Errors::Push(ERR_DOWNLOAD_BUSY);
    return false;
  }
  if (m_errorList.empty()) {
    out = m_result;
    return true;
  }
  Errors::ReplaceWithList(m_errorList);
  // This code only marks a failure without a known cause; the caller gets false and an empty
  // stack.
  if (Errors::Contains(ERR_DOWNLOAD_SILENT_FAILURE))
    Errors::Clear();
  return false;
}

// Returns at once when idle or finished. Otherwise it cancels again in each round, because Step
// may move from the token request to the download between two cancels, and sleeps 10, 110, 210 ms
// and so on up to 2,010 ms between checks.
std::int32_t HttpGamePatchDownloader::CancelAndWait() {
  std::uint32_t wait = 10;
  while (IsBusy()) {
    m_tokenRequest.Cancel();
    m_downloader.Cancel();
    m_sleeper.SleepMs(wait);
    if (wait <= 1999)
      wait += 100;
  }
  return m_state.load();
}

}  // namespace orvyn::patch
