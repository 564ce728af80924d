/*
 * Fetches one patch over HTTP into a local file, hashes it block by block and keeps a small record
 * of how far the verified part reaches. Start picks the offset from the local file and that
 * record, then sends the request; OnData gathers bytes into pieces, WritePiece stores each piece
 * and has it hashed, and a matching block posts a flush that moves the record on. Finish collects
 * the outcome once m_active is false. Work passes from pump to hasher to flusher, so a full wait
 * drains them in that order. Neither helper takes m_fileLock or m_progressLock, so a caller may
 * wait for them while holding one.
 */
#include "patch/client/patch_downloader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "net/http/http_errors.h"
#include "patch/client/local_patch_path.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/patch_list.h"
#include "platform/fs/file_system.h"

namespace orvyn::patch {

namespace Errors = foundation::ErrorCodeStack;
using foundation::FileUtil;

namespace {

constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint64_t>::max();

// Clamps instead of wrapping: kMaxOffset - b cannot underflow, and kMaxOffset - 1 plus 5 gives
// kMaxOffset. A wrapped sum of a huge Content-Length would pass for an early end of the file.
std::uint64_t AddSaturating(std::uint64_t a, std::uint64_t b) {
  return a > kMaxOffset - b ? kMaxOffset : a + b;
}

class SharedGuard {
 public:
  explicit SharedGuard(foundation::SyncObject& lock) : m_lock(lock) { m_lock.EnterShared(); }
  ~SharedGuard() { m_lock.LeaveShared(); }
  SharedGuard(const SharedGuard&) = delete;
  SharedGuard& operator=(const SharedGuard&) = delete;

 private:
  foundation::SyncObject& m_lock;
};

class ExclusiveGuard {
 public:
  explicit ExclusiveGuard(foundation::SyncObject& lock) : m_lock(lock) { m_lock.EnterExclusive(); }
  ~ExclusiveGuard() { m_lock.LeaveExclusive(); }
  ExclusiveGuard(const ExclusiveGuard&) = delete;
  ExclusiveGuard& operator=(const ExclusiveGuard&) = delete;

 private:
  foundation::SyncObject& m_lock;
};

}  // namespace

PatchDownloader::PatchDownloader(net::HttpSession& session, WallClock clock, std::size_t pieceSize,
                                 std::size_t bufferSize)
    : m_session(session),
      m_clock(std::move(clock)),
      m_pieceSize(std::max<std::size_t>(pieceSize, 1)) {
  // Halved until the allocation succeeds.
  for (std::size_t size = bufferSize; size > 0 && !m_buffer; size /= 2) {
    m_buffer = platform::AllocateLargeBuffer(size);
    if (m_buffer)
      m_bufferSize = size;
  }
  m_sha.Reset();
  // With the default sizes 10485760 / 3145728 is 3, so two slots and a hasher. One halving leaves
  // 5242880, one slot, and blocks are hashed on the pump thread. A second leaves 2621440, less
  // than a piece, and Start refuses.
  m_slots = m_bufferSize / m_pieceSize >= 2 ? 2 : 1;
  if (m_slots == 2)
    m_hasher.emplace();
}

PatchDownloader::~PatchDownloader() {
  ReleaseRequest();
  std::lock_guard lock(m_fileLock);
  CloseFiles();
}

// Runs on the hasher and only raises the flag. The error list and the failed-block entry in the
// record are left to the thread that drains the hasher.
void PatchDownloader::HashPiece(const std::uint8_t* data, std::uint64_t count) {
  if (!HashBlocks(data, count))
    m_hashFailed.store(true);
}

void PatchDownloader::DrainHashes() {
  if (m_hasher)
    m_hasher->Drain();
}

bool PatchDownloader::TakeHashFailure() {
  DrainHashes();
  // The exchange clears the flag, so one bad block is reported by whichever caller drains first
  // and not a second time by CloseFiles.
  return m_hashFailed.exchange(false);
}

bool PatchDownloader::WaitForHashes() {
  if (!TakeHashFailure())
    return true;
  RecordFailedBlock();
  return false;
}

// Runs on the flusher. If the flush fails the record keeps its older count, so it never claims
// blocks that may not be on the disk.
void PatchDownloader::FlushVerifiedBlocks(std::uint64_t nextBlock) {
  // Everything the pump wrote so far goes down, which covers every block it has verified.
  if (m_localFile.IsOpen() && m_localFile.Flush()) {
    m_record.lastCode = 0;
    m_record.nextBlock = nextBlock;
    WriteRecord();
  }
}

void PatchDownloader::RequestFlush(std::uint64_t nextBlock) {
  // The count is captured by value because m_hashBlock may have moved on by the time the task
  // runs.
  m_flusher.Post([this, nextBlock] { FlushVerifiedBlocks(nextBlock); });
}

void PatchDownloader::DrainFlushes() {
  m_flusher.Drain();
}

// The code goes to two places: OnStateChange and OnFailure clear the error stack but leave
// m_errorList alone, so GetErrorList still has it after the request ends.
void PatchDownloader::PushCode(int code) {
  Errors::Push(code);
  m_errorList.push_back(code);
}

// The caller holds m_fileLock, which is not recursive. Hashes are drained before flushes because a
// block that matches late still posts a flush, and that flush needs both files open.
void PatchDownloader::CloseFiles() {
  const bool failed = TakeHashFailure();
  DrainFlushes();
  // A failed block the pump did not get to see still counts for the next attempt.
  if (failed) {
    m_record.lastCode = DownloadResumeRecord::LAST_CODE_BLOCK_FAILED;
    WriteRecord();
  }
  m_localFile.Close();
  m_recordFile.Close();
}

void PatchDownloader::ResetHash() {
  m_sha.Reset();
  m_bytesInBlock = 0;
}

// The pointer is released and cleared under one lock, so Cancel on another thread finds either a
// live request or null.
void PatchDownloader::ReleaseRequest() {
  std::lock_guard lock(m_requestLock);
  if (m_request != nullptr)
    m_session.ReleaseRequest(m_request);
  m_request = nullptr;
}

void PatchDownloader::Cancel() {
  // The flag is set even when there is no request yet, so ReHash or Finish can still notice the
  // cancel. PrepareLocalFile clears it, so a cancel does not carry over into the next Start.
  m_cancel.exchange(1);
  std::lock_guard lock(m_requestLock);
  if (m_request != nullptr)
    m_request->Cancel();
}

void PatchDownloader::GetProgress(PatchDownloadProgress& progress) {
  // The shared lock makes the three numbers belong together; the writers take the same lock
  // exclusively.
  SharedGuard guard(m_progressLock);
  progress.resumeOffset = m_resumeOffset;
  progress.contentLength = m_contentLength;
  progress.bytesReceived = m_bytesReceived;
}

// Returns true either with a request running or with m_alreadyComplete set and nothing to fetch;
// in the second case IsBusy stays false and Finish succeeds at once. The record brings the
// expected size and block hashes; without one no block is checked.
bool PatchDownloader::Start(const PatchDownloadRequest& request, bool resume,
                            const DownloadResumeRecord* record) {
  Errors::Clear();
  if (IsBusy()) {
    Errors::Push(ERR_DOWNLOAD_BUSY);
    return false;
  }
  m_failureCode.store(0);
  if (record != nullptr) {
    m_record = *record;
  } else {
    m_record.hasHashes = 0;
  }
  ResetHash();
  m_buffered = 0;
  m_slot = 0;
  // Blocks of 0 bytes cannot be checked, and a buffer under one piece cannot gather one.
  if (m_record.hasHashes == 1 && m_record.hashCount > 0 && m_record.hashBlockSize == 0) {
    PushCode(ERR_DOWNLOAD_BAD_HASH);
    return false;
  }
  if (m_bufferSize < m_pieceSize) {
    PushCode(ERR_DOWNLOAD_CREATE);
    return false;
  }
  if (!PrepareLocalFile(request, resume))
    return false;
  if (m_alreadyComplete)
    return true;

  ReleaseRequest();
  {
    std::lock_guard lock(m_requestLock);
    m_request = m_session.CreateRequest();
  }
  if (m_request == nullptr) {
    PushCode(ERR_DOWNLOAD_CREATE);
    std::lock_guard lock(m_fileLock);
    CloseFiles();
    return false;
  }
  m_request->SetOnHeaders(
      [this](net::HttpRequest&, const net::HttpStatusLine& status,
             const net::HttpHeaderMap& headers) { return OnHeaders(status, headers); });
  m_request->SetOnData([this](net::HttpRequest&, const std::uint8_t* data, std::size_t count) {
    return OnData(data, count);
  });
  m_request->SetOnStateChange([this](net::HttpRequest& request, net::HttpRequestState newState,
                                     net::HttpRequestState) { OnStateChange(request, newState); });
  m_request->SetOnError([this](net::HttpRequest&, int code) { OnFailure(code); });

  int failure = 0;
  if (!m_request->Open(request.patchUrl.CStr(), "GET")) {
    failure = ERR_DOWNLOAD_OPEN;
  } else {
    char header[512];
    // An offset of 250 asks for "bytes=250-", everything from byte 250 to the end. From offset 0
    // the Range line is left out and the whole file is requested.
    if (m_currentOffset == 0) {
      std::snprintf(header, sizeof(header), "X-Patch-Unique-Id: %s\r\n", request.uniqueId.CStr());
    } else {
      std::snprintf(header, sizeof(header), "X-Patch-Unique-Id: %s\r\nRange: bytes=%llu-\r\n",
                    request.uniqueId.CStr(), static_cast<unsigned long long>(m_currentOffset));
    }
    // Held in a member so that the text handed to Send outlives this call.
    m_headerText = header;
    {
      ExclusiveGuard guard(m_progressLock);
      // Set before Send, because OnHeaders adds the Content-Length to it to find where the data
      // should end.
      m_resumeOffset = m_currentOffset;
      m_bytesReceived = 0;
      m_contentLength = 0;
    }
    // Raised before Send: the pump thread may finish the request before Send returns, and a store
    // made afterwards would leave the downloader busy for good. The release stores pair with the
    // acquire in IsBusy, so an owner that sees false also sees what the pump wrote before it.
    m_active.store(true, std::memory_order_release);
    if (!m_request->Send(m_headerText.c_str(), nullptr, 0, 0, true)) {
      m_active.store(false, std::memory_order_release);
      failure = ERR_DOWNLOAD_SEND;
    }
  }
  if (failure != 0) {
    {
      std::lock_guard lock(m_fileLock);
      CloseFiles();
    }
    ReleaseRequest();
    Errors::Push(failure);
    return false;
  }
  return true;
}

// Keeps only the current patch and its record. For a local name of a.patch, a.patch and
// a.patch.info stay, while b.patch and b.patch.info are removed; other extensions and subfolders
// are left alone. If the folder cannot be listed, nothing is swept and the download goes on.
void PatchDownloader::SweepPatchFolder() {
  namespace pfs = platform::fs;
  // Names stay UTF-8 through the file layer: a folder or file named in another script is read
  // and removed as what it is, whatever the system's code page.
  const std::string folder = PatchFolderOf(m_localPath).CStr();
  const std::string localPath = m_localPath.CStr();
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, which takes the whole path as the
  // name.
  const std::string localName = localPath.substr(localPath.rfind('/') + 1);
  pfs::FileSystem& files = pfs::CurrentFileSystem();
  std::vector<pfs::DirEntry> entries;
  if (files.ListDirectory(folder, entries) != 0)
    return;
  for (const pfs::DirEntry& entry : entries) {
    if (entry.kind != pfs::EntryKind::Regular)
      continue;
    const std::string& name = entry.name;
    const auto dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if ((extension == "patch" || extension == "info") && name != localName &&
        name != localName + ".info") {
      files.Unlink(folder + "/" + name);
    }
  }
}

// Closes what the last run left open, then opens the patch file and works out m_currentOffset,
// where the request will begin. The old files must be closed first, since the sweep may delete
// them and the paths change.
bool PatchDownloader::PrepareLocalFile(const PatchDownloadRequest& request, bool resume) {
  m_cancel.exchange(0);
  m_alreadyComplete = false;
  {
    std::lock_guard lock(m_fileLock);
    CloseFiles();
  }
  Utf8String localPath;
  if (!BuildLocalPatchPath(request.patchUrl, request.downloadFolder, localPath)) {
    PushCode(ERR_PATCH_FILE_OPEN);
    return false;
  }
  m_localPath = localPath;
  m_recordPath = localPath + ".info";
  SweepPatchFolder();
  const Utf8String folder = PatchFolderOf(m_localPath);
  if (!FileUtil::IsDirectory(folder) && !FileUtil::CreateDirectoryTree(folder)) {
    PushCode(ERR_PATCH_FOLDER_CREATE);
    return false;
  }
  m_currentOffset = 0;
  std::uint64_t localSize = 0;
  const bool localExists =
      resume && FileUtil::IsFile(m_localPath) && FileUtil::GetSize(m_localPath, &localSize);
  {
    std::lock_guard lock(m_fileLock);
    // "r+b" keeps the bytes already fetched, "w+b" empties or creates the file.
    if (!m_localFile.Open(m_localPath, localExists ? "r+b" : "w+b", 0)) {
      PushCode(ERR_PATCH_FILE_OPEN);
      return false;
    }
  }
  ResetHash();
  m_currentOffset = 0;
  m_hashedOffset = 0;
  m_verifiedOffset = 0;

  bool ok = true;
  if (!resume) {
    m_record.hasHashes = 0;
  } else if (FileUtil::IsFile(m_recordPath)) {
    // A record that is short or unreadable, or that has no patch file to go with it, is not
    // applied and the fetch begins at offset 0. The record file stays open, so later writes
    // replace its content.
    if (m_recordFile.Open(m_recordPath, "r+b", 0)) {
      std::uint8_t bytes[DownloadResumeRecord::SIZE];
      std::uint64_t done = 0;
      if (m_recordFile.ReadAt(bytes, sizeof(bytes), &done, 0) && done == sizeof(bytes) &&
          localExists) {
        ok = ApplyResumeRules(DownloadResumeRecord::Deserialize(bytes), localSize);
      }
    }
  } else if (m_recordFile.Open(m_recordPath, "w+b", 0)) {
    WriteRecord();
  }
  if (!ok)
    return false;
  // All running offsets start from the same place. ReHash may have moved m_currentOffset past the
  // last verified block, and m_hashedOffset must follow it, or HashBlocks would miss the end of a
  // short last block.
  m_filePosition = m_currentOffset;
  m_receivedOffset = m_currentOffset;
  m_hashedOffset = m_currentOffset;
  m_hashBlock = m_record.nextBlock;
  return true;
}

bool PatchDownloader::ApplyResumeRules(const DownloadResumeRecord& stored,
                                       std::uint64_t localSize) {
  // Only progress is taken over from the stored record and the plan; the size and the hashes stay
  // those given to Start.
  const ResumePlan plan = PlanResume(stored, m_record, localSize, m_clock());
  m_record.nextBlock = plan.nextBlock;
  m_record.timeStamp = stored.timeStamp;
  m_record.attemptCount = plan.attemptCount;
  m_record.lastCode = 0;
  const std::uint64_t resumeAt = plan.resumeOffset;
  const std::uint64_t total = m_record.totalSize;
  m_currentOffset = resumeAt;

  auto restart = [&] {
    if (!RestartFile())
      return false;
    // Written after the file is emptied, so the stored record no longer counts blocks that are
    // gone.
    WriteRecord();
    return true;
  };
  auto complete = [&] {
    m_alreadyComplete = true;
    m_currentOffset = total;
    WriteRecord();
    return true;
  };
  switch (plan.action) {
    case ResumeAction::Restart:
      return restart();
    case ResumeAction::ContinueAtFailedBlock:
      m_verifiedOffset = resumeAt;
      WriteRecord();
      return true;
    case ResumeAction::AlreadyComplete:
      m_verifiedOffset = resumeAt;
      return complete();
    case ResumeAction::CheckRemainingBlocks:
      m_verifiedOffset = resumeAt;
      // HashBlocks closes the last block when this offset reaches the total size, so it has to
      // start at the true file position.
      m_hashedOffset = resumeAt;
      if (!ReHash(resumeAt, total, true)) {
        // A bad block or a failed read is answered by fetching everything again, so its codes are
        // dropped and do not look like a failure of this download.
        Errors::Clear();
        m_errorList.clear();
        return restart();
      }
      return complete();
    case ResumeAction::ContinueAfterPartialBlock:
      m_verifiedOffset = resumeAt;
      // Feeds the unfinished block back into the hash. With blocks of 100, a local size of 250 and
      // a plan of offset 200 and block 2, it hashes 50 bytes; the request then starts at 250 and
      // the next 50 bytes complete block 2.
      if (!ReHash(resumeAt, localSize, false))
        return false;
      WriteRecord();
      return true;
    case ResumeAction::CutBackToVerified: {
      bool cut;
      {
        std::lock_guard lock(m_fileLock);
        cut = m_localFile.SetSize(resumeAt);
      }
      // A file that cannot be cut is fetched again whole, as before.
      if (!cut) {
        Errors::Clear();
        return restart();
      }
      m_verifiedOffset = resumeAt;
      // The range is empty, so nothing is read; the call only sets m_hashBlock and m_filePosition
      // for the shortened file.
      if (!ReHash(resumeAt, resumeAt, false))
        return false;
      WriteRecord();
      return true;
    }
  }
  return restart();
}

// Reads the range through the download buffer, which is free because no request is running yet.
// With checkBlocks each block is compared with its hash; without it the bytes only prime the hash
// state.
bool PatchDownloader::ReHash(std::uint64_t from, std::uint64_t to, bool checkBlocks) {
  // Waits on every way out for the flushes that matching blocks posted, so the caller can write
  // the record without the flusher writing it too.
  struct Drain {
    PatchDownloader& owner;
    ~Drain() { owner.DrainFlushes(); }
  } drain{*this};
  m_hashBlock = m_record.nextBlock;
  m_filePosition = from;
  std::uint64_t position = from;
  while (position < to) {
    if (!checkBlocks && m_cancel.exchange(0) != 0)
      return true;
    const auto want =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(to - position, m_bufferSize));
    std::uint64_t done = 0;
    bool read;
    {
      std::lock_guard lock(m_fileLock);
      read = m_localFile.ReadAt(m_buffer.get(), want, &done, position);
    }
    if (!read || done != want) {
      PushCode(ERR_DOWNLOAD_REREAD);
      return false;
    }
    if (checkBlocks) {
      if (!CheckBlockHashes(m_buffer.get(), want))
        return false;
    } else {
      // This branch never closes a block, so the range must stay inside one; HashBlocks later
      // subtracts m_bytesInBlock from the block size.
      m_sha.Input(m_buffer.get(), want);
      m_hashedOffset = AddSaturating(m_hashedOffset, want);
      m_bytesInBlock += want;
      m_currentOffset = AddSaturating(m_currentOffset, want);
    }
    position += want;
  }
  m_filePosition = position;
  return true;
}

// Takes no lock: it runs either on the flusher itself or after the flusher has been drained.
// Without an open record file only the copy in memory changes.
void PatchDownloader::WriteRecord() {
  // A negative clock value is raised to 0, since the cast would turn it into a huge time.
  m_record.timeStamp = static_cast<std::uint64_t>(std::max<std::int64_t>(m_clock(), 0));
  m_record.recordSize = DownloadResumeRecord::SIZE;
  if (!m_recordFile.IsOpen())
    return;
  const auto bytes = m_record.Serialize();
  std::uint64_t done = 0;
  m_recordFile.WriteAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done, 0);
  m_recordFile.Flush();
}

// Must be called without m_fileLock, which it takes itself. Both helpers are drained before the
// counters are cleared, or a late flush would put the old block count back.
bool PatchDownloader::RestartFile() {
  // A block of the old data that failed no longer counts.
  TakeHashFailure();
  DrainFlushes();
  m_currentOffset = 0;
  m_hashBlock = 0;
  m_record.nextBlock = 0;
  m_record.attemptCount = 0;
  m_record.lastCode = 0;
  m_verifiedOffset = 0;
  m_hashedOffset = 0;
  m_filePosition = 0;
  m_receivedOffset = 0;
  ResetHash();
  std::lock_guard lock(m_fileLock);
  m_localFile.Close();
  if (!m_localFile.Open(m_localPath, "wb", 0)) {
    PushCode(ERR_PATCH_FILE_OPEN);
    return false;
  }
  return true;
}

bool PatchDownloader::OnHeaders(const net::HttpStatusLine& status,
                                const net::HttpHeaderMap& headers) {
  const int code = status.GetStatusCode();
  if (code < 200 || code > 299) {
    PushCode(code);
    return false;
  }
  std::string value;
  const std::uint64_t contentLength =
      headers.Find("Content-Length", value) ? ReadUnsignedDecimal(value) : 0;
  ExclusiveGuard guard(m_progressLock);
  m_contentLength = contentLength;
  // Resuming at 200 with a Content-Length of 50 gives 250, which must equal the record's total
  // size. A server that ignores the range and sends all 250 bytes gives 450 and is turned down. A
  // missing length counts as 0.
  m_expectedEnd = AddSaturating(m_resumeOffset, contentLength);
  if (m_record.hasHashes == 1 && m_expectedEnd != m_record.totalSize) {
    if (const int failure = m_failureCode.load(); failure != 0) {
      PushCode(failure);
      PushCode(ERR_DOWNLOAD_LENGTH_AFTER_FAILURE);
    } else {
      PushCode(ERR_DOWNLOAD_LENGTH);
    }
    PushCode(ERR_DOWNLOAD_RESTARTED);
    RestartFile();
    return false;
  }
  return true;
}

bool PatchDownloader::OnData(const std::uint8_t* data, std::size_t count) {
  {
    ExclusiveGuard guard(m_progressLock);
    m_bytesReceived = AddSaturating(m_bytesReceived, count);
  }
  std::size_t offset = 0;
  while (offset < count) {
    // At least 1 here, since a full piece is written and m_buffered reset before the loop goes
    // round. With pieces of 100, 80 buffered and 50 arriving, 20 complete the piece and 30 start
    // the next.
    const std::size_t room = m_pieceSize - static_cast<std::size_t>(m_buffered);
    const std::size_t n = std::min(count - offset, room);
    std::memcpy(Slot() + m_buffered, data + offset, n);
    offset += n;
    m_receivedOffset = AddSaturating(m_receivedOffset, n);
    m_buffered += n;
    // The second test sends off the last piece, which is usually shorter than m_pieceSize.
    if (m_buffered == m_pieceSize || m_receivedOffset >= m_expectedEnd) {
      if (!WritePiece())
        return false;
      // The download is not over before the record counts its last block.
      if (m_receivedOffset >= m_expectedEnd) {
        if (!WaitForHashes())
          return false;
        DrainFlushes();
      }
    }
  }
  return true;
}

// The piece goes to the file before the block check, so the flush that a verified block asks for
// covers its bytes, and the record counts the block only after that flush.
bool PatchDownloader::WritePiece() {
  const auto count = static_cast<std::uint32_t>(m_buffered);
  {
    std::lock_guard lock(m_fileLock);
    if (m_localFile.IsOpen()) {
      std::uint64_t done = 0;
      if (!m_localFile.WriteAt(Slot(), count, &done, m_filePosition) || done != count) {
        PushCode(ERR_DOWNLOAD_SHORT_WRITE);
        return false;
      }
      m_filePosition += done;
    }
  }
  if (m_slots < 2) {
    const bool ok = CheckBlockHashes(Slot(), count);
    m_buffered = 0;
    return ok;
  }
  // The hasher has finished the other half before this one is handed over.
  if (!WaitForHashes())
    return false;
  // The pointer is taken before m_slot flips. The pump fills slot 1 while slot 0 is hashed, and
  // waits for the hasher before returning to slot 0, so bytes are not overwritten while being
  // read. A bad block therefore shows up one piece later, or in OnData's final wait.
  m_hasher->Post([this, data = Slot(), count] { HashPiece(data, count); });
  m_slot ^= 1;
  m_buffered = 0;
  return true;
}

bool PatchDownloader::CheckBlockHashes(const std::uint8_t* data, std::uint64_t count) {
  if (HashBlocks(data, count))
    return true;
  RecordFailedBlock();
  return false;
}

void PatchDownloader::RecordFailedBlock() {
  // A flush still waiting would set lastCode back to 0 after the failure was noted.
  DrainFlushes();
  m_record.lastCode = DownloadResumeRecord::LAST_CODE_BLOCK_FAILED;
  WriteRecord();
  PushCode(ERR_DOWNLOAD_BLOCK_HASH);
}

bool PatchDownloader::HashBlocks(const std::uint8_t* data, std::uint64_t count) {
  if (m_record.hasHashes != 1 || m_record.hashCount == 0)
    return true;
  const std::uint64_t blockSize = m_record.hashBlockSize;
  std::uint64_t offset = 0;
  while (offset < count) {
    // Blocks and pieces need not line up: the hash state and m_bytesInBlock carry over between
    // calls. With blocks of 100, 50 already hashed and 120 arriving, 50 close the block and 70
    // open the next.
    const std::uint64_t n = std::min(count - offset, blockSize - m_bytesInBlock);
    m_sha.Input(data + offset, static_cast<std::uint32_t>(n));
    offset += n;
    m_hashedOffset = AddSaturating(m_hashedOffset, n);
    m_bytesInBlock += n;
    // A block ends when it is full or when the file does: with a total of 250 and blocks of 100
    // the third closes after 50 bytes.
    if (m_bytesInBlock < blockSize && m_hashedOffset < m_record.totalSize)
      continue;
    std::uint8_t digest[DownloadResumeRecord::DIGEST_SIZE];
    m_sha.Result(digest);
    m_bytesInBlock = 0;
    const std::uint64_t block = m_hashBlock;
    // The index is tested before the digest is read, so data beyond the last known hash fails the
    // check.
    const bool equal = block < m_record.hashCount &&
                       std::memcmp(digest, m_record.digests[static_cast<std::size_t>(block)].data(),
                                   sizeof(digest)) == 0;
    if (!equal)
      return false;
    m_hashBlock += 1;
    RequestFlush(m_hashBlock);
    m_sha.Reset();
    // Moves only in whole matching blocks, so it equals the total size only when the last block
    // has matched; Finish relies on this.
    m_verifiedOffset = m_hashedOffset;
  }
  return true;
}

void PatchDownloader::OnStateChange(net::HttpRequest& request, net::HttpRequestState newState) {
  if (newState != net::HTTP_REQUEST_DONE)
    return;
  // A failed run still calls OnFailure, which ends the busy time; a clean one ends it here.
  bool success = false;
  if (request.GetResult(success) && success) {
    // Both helpers must be idle before m_active drops, because the owner may then call Finish,
    // which reads m_verifiedOffset.
    DrainHashes();
    DrainFlushes();
    m_active.store(false, std::memory_order_release);
  }
  Errors::Clear();
}

void PatchDownloader::OnFailure(int code) {
  m_failureCode.store(code);
  {
    std::lock_guard lock(m_fileLock);
    CloseFiles();
  }
  // A cancelled download keeps its file for a later resume; after other failures the patch file is
  // deleted. The files are closed first so that no handle of ours holds it open.
  if (code != net::ERR_HTTP_CANCELLED && !m_localPath.IsEmpty())
    FileUtil::Delete(m_localPath, false, 10, 1000);
  Errors::Clear();
  // Cleared last, so the owner cannot start again while the old file is still being closed or
  // deleted.
  m_active.store(false, std::memory_order_release);
}

// Call it once IsBusy is false: the size check comes before the busy check, and on a hashed
// download it would fail and close the files while blocks are still arriving.
bool PatchDownloader::Finish(PatchDownloadResult& result) {
  auto closeAndRelease = [this] {
    {
      std::lock_guard lock(m_fileLock);
      CloseFiles();
    }
    ReleaseRequest();
  };
  if (m_alreadyComplete) {
    result.success = true;
    result.localFilePath = m_localPath;
    closeAndRelease();
    return true;
  }
  // Taking the flag here skips the size check, because a cancelled download is expected to fall
  // short of the total.
  const bool cancelled = m_cancel.exchange(0) != 0;
  if (!cancelled && m_record.hasHashes == 1 && m_verifiedOffset != m_record.totalSize) {
    if (const int failure = m_failureCode.load(); failure != 0) {
      PushCode(failure);
      PushCode(ERR_DOWNLOAD_SIZE_AFTER_FAILURE);
    } else {
      PushCode(ERR_DOWNLOAD_SIZE);
    }
    closeAndRelease();
    return false;
  }
  if (IsBusy()) {
    PushCode(ERR_DOWNLOAD_BUSY);
    return false;
  }
  bool success = false;
  bool finished;
  {
    std::lock_guard lock(m_requestLock);
    finished = m_request != nullptr && m_request->GetResult(success);
  }
  if (!finished) {
    closeAndRelease();
    return false;
  }
  result.success = success;
  result.localFilePath = m_localPath;
  closeAndRelease();
  if (success)
    return true;
  // HTTP 416 means the requested range cannot be served. The return value is true but
  // result.success stays false, so callers need to look at both.
  if (Errors::Contains(416)) {
    Errors::Clear();
    return true;
  }
  if (Errors::Contains(net::ERR_HTTP_CANCELLED))
    Errors::Clear();
  return false;
}

}  // namespace orvyn::patch
