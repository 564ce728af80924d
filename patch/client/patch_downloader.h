#pragma once
// One patch file fetched with a ranged GET into the local patch folder. In resume mode a resume
// record beside the file remembers the verified blocks, every block is checked against its SHA-1
// while the data arrives, and an interrupted download continues after the last verified block.
// Start, IsBusy, Finish and GetProgress run on the owner's thread, Cancel on any thread, the
// request callbacks on the thread that pumps the session. Helper threads of its own put verified
// blocks on the disk and, when the buffer holds two pieces, check the blocks, so the pump only
// copies and writes; the download counts as done only once they are idle.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/codec/sha1_context.h"
#include "foundation/errors/error_code_list.h"
#include "foundation/files/win32_file.h"
#include "foundation/sync/sync_object.h"
#include "foundation/threads/serial_worker.h"
#include "net/http/http_session.h"
#include "patch/client/download_resume_policy.h"
#include "patch/client/download_resume_record.h"
#include "patch/client/patch_records.h"
#include "patch/client/version_check_request.h"
#include "platform/core/large_buffer.h"

namespace orvyn::patch {

class PatchDownloader {
 public:
  static constexpr std::size_t BUFFER_SIZE = 10485760;
  static constexpr std::size_t PIECE_SIZE = 3145728;

  // pieceSize and bufferSize exist for tests; a buffer that cannot hold one piece refuses Start.
  explicit PatchDownloader(net::HttpSession& session, WallClock clock = SystemWallClock(),
                           std::size_t pieceSize = PIECE_SIZE,
                           std::size_t bufferSize = BUFFER_SIZE);
  virtual ~PatchDownloader();
  PatchDownloader(const PatchDownloader&) = delete;
  PatchDownloader& operator=(const PatchDownloader&) = delete;

  bool Start(const PatchDownloadRequest& request, bool resume, const DownloadResumeRecord* record);
  bool IsBusy() const { return m_active.load(std::memory_order_acquire); }
  bool Finish(PatchDownloadResult& result);
  void Cancel();
  void GetProgress(PatchDownloadProgress& progress);

  const foundation::ErrorCodeList& GetErrorList() const { return m_errorList; }
  const Utf8String& GetLocalFilePath() const { return m_localPath; }
  const Utf8String& GetRecordPath() const { return m_recordPath; }
  const DownloadResumeRecord& GetRecord() const { return m_record; }
  std::uint64_t GetCurrentOffset() const { return m_currentOffset; }
  std::size_t GetBufferSize() const { return m_bufferSize; }

 private:
  void PushCode(int code);
  bool PrepareLocalFile(const PatchDownloadRequest& request, bool resume);
  bool ApplyResumeRules(const DownloadResumeRecord& stored, std::uint64_t localSize);
  bool RestartFile();
  void WriteRecord();
  bool ReHash(std::uint64_t from, std::uint64_t to, bool checkBlocks);
  void SweepPatchFolder();
  void CloseFiles();
  void ResetHash();
  void ReleaseRequest();
  // The flusher puts verified blocks on the disk and only then counts them in the record, so the
  // pump thread never waits for the disk. A newer request covers an older one still waiting.
  void RequestFlush(std::uint64_t nextBlock);
  void FlushVerifiedBlocks(std::uint64_t nextBlock);
  // Waits until every requested flush and record write is done.
  void DrainFlushes();
  // The hasher checks one piece while the pump fills the other half of the buffer.
  void HashPiece(const std::uint8_t* data, std::uint64_t count);
  // Waits until the hasher is idle; false, with the failed block recorded, if a block failed.
  bool WaitForHashes();
  void DrainHashes();
  // Waits until the hasher is idle; true when a block failed since the last call.
  bool TakeHashFailure();
  std::uint8_t* Slot() const { return m_buffer.get() + m_slot * m_pieceSize; }

  bool OnHeaders(const net::HttpStatusLine& status, const net::HttpHeaderMap& headers);
  bool OnData(const std::uint8_t* data, std::size_t count);
  bool WritePiece();
  bool CheckBlockHashes(const std::uint8_t* data, std::uint64_t count);
  // Hashes without reporting: false at the first block that fails.
  bool HashBlocks(const std::uint8_t* data, std::uint64_t count);
  void RecordFailedBlock();
  void OnStateChange(net::HttpRequest& request, net::HttpRequestState newState);
  void OnFailure(int code);

  net::HttpSession& m_session;
  WallClock m_clock;
  std::mutex m_requestLock;  // the request pointer, between Cancel and the owner
  net::HttpRequest* m_request = nullptr;
  std::atomic<bool> m_active{false};

  foundation::SyncObject m_progressLock;
  std::uint64_t m_resumeOffset = 0;
  std::uint64_t m_contentLength = 0;
  std::uint64_t m_bytesReceived = 0;

  std::mutex m_fileLock;
  Utf8String m_localPath;
  Utf8String m_recordPath;
  foundation::Win32File m_localFile;
  foundation::Win32File m_recordFile;

  std::atomic<bool> m_hashFailed{false};  // set by the hasher, taken once it is drained
  std::size_t m_slots = 1;                // two when the buffer holds two pieces
  std::size_t m_slot = 0;

  std::uint64_t m_filePosition = 0;
  std::uint64_t m_currentOffset = 0;
  std::uint64_t m_receivedOffset = 0;
  std::uint64_t m_hashedOffset = 0;
  std::uint64_t m_verifiedOffset = 0;
  std::string m_headerText;
  DownloadResumeRecord m_record;
  foundation::Sha1Context m_sha{};
  std::uint64_t m_bytesInBlock = 0;
  std::uint64_t m_hashBlock = 0;  // the block being hashed; the record's count trails it
  // On large pages: filled at once by the first pieces, it costs a few page faults, not 2,560.
  platform::LargeBuffer m_buffer;
  std::size_t m_bufferSize = 0;
  std::size_t m_pieceSize;
  std::uint64_t m_buffered = 0;
  std::uint64_t m_expectedEnd = 0;
  std::atomic<std::int32_t> m_cancel{0};
  std::atomic<std::int32_t> m_failureCode{0};
  bool m_alreadyComplete = false;
  foundation::ErrorCodeList m_errorList;
  // Last: started once everything their tasks touch exists, and stopped before it goes.
  foundation::SerialWorker m_flusher;
  std::optional<foundation::SerialWorker> m_hasher;  // only with two slots
};

}  // namespace orvyn::patch
