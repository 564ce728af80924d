#pragma once
// Checks a patch file and walks it chunk by chunk, handing every decoded chunk to its
// consumer's slots. Changes nothing itself; failures are codes on the calling thread's stack.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/text/utf8_string.h"
#include "patch/engine/write_behind.h"
#include "patch/engine/zipatch_format.h"
#include "patch/engine/zipatch_input_stream.h"

namespace orvyn::patch {

using foundation::Utf8String;

// The installer's cancel record, handed through as the user object: another thread sets the
// cancel word to 1, the reader acknowledges with 2 before the next body chunk.
struct CancelRecord {
  std::atomic<int32_t> reserved{0};
  std::atomic<int32_t> cancelWord{0};
};

struct ProgressPair {
  uint64_t done = 0;
  uint64_t total = 0;
};

// Work a consumer does ahead of the walk, which is no part of checking or walking the patch: it
// is shown each whole chunk that the read-ahead window already holds, once and in file order,
// before the chunk's turn; and it lets go of the patch file before the reader deletes it.
class ChunkLookAhead {
 public:
  virtual ~ChunkLookAhead() = default;
  // The chunk's bytes (size field to CRC) at its offset in the patch file; false when there is
  // no room for more work now: the chunk is shown again later.
  virtual bool OnChunkAhead(uint64_t offset, const uint8_t* chunk, uint64_t length) = 0;
  virtual void LetGoOfFile() = 0;
};

// A consumer whose slots hand their writes to a thread of their own (WriteBehind). The walk holds
// back what must follow those writes: a progress report goes out only once the writes handed over
// before it are made, and before the walk ends, acknowledges a cancel or throws the patch away,
// every write is waited for. A write that failed ends the walk as its command's slot would have
// ended it, had the write been made there: the reports after it are never sent.
class WritesBehind {
 public:
  virtual ~WritesBehind() = default;
  virtual uint64_t WritesPosted() const = 0;
  virtual uint64_t WritesMade() const = 0;
  // Waits for every write handed over; the failure, if one.
  virtual const WriteBehind::Failure* CatchUp() = 0;
};

class ZiPatchReader {
 public:
  using ChunkSlot = std::function<int(CancelRecord*)>;
  using OptionSlot = std::function<int(bool, CancelRecord*)>;
  using PathSlot = std::function<int(const Utf8String&, CancelRecord*)>;
  // The slot may move the command out and keep it; it then returns 20887.
  using CommandSlot = std::function<int(std::unique_ptr<ArpkCommand>&, ClearRecord*)>;

  explicit ZiPatchReader(uint64_t windowCapacity = ZIPATCH_WINDOW_CAPACITY);
  ZiPatchReader(const ZiPatchReader&) = delete;
  ZiPatchReader& operator=(const ZiPatchReader&) = delete;

  // True when the walk reached the end of the file (at its EOF_ chunk, or after a whole chunk)
  // without failure, stop or cancel.
  bool Parse(const Utf8String& patchPath, CancelRecord* user);

  void SetLookAhead(ChunkLookAhead* lookAhead) { m_lookAhead = lookAhead; }
  // With writes behind, OnProgress must only take note: its answer to a report that was held back
  // comes too late to stop anything.
  void SetWritesBehind(WritesBehind* behind) { m_behind = behind; }
  // The patch bytes read and the bytes cleared so far.
  uint64_t BytesRead() const { return m_stream.GetBytesRead(); }
  // The walk's offset in the patch file: in a command's slot, the end of its data.
  uint64_t Position() const { return m_position; }

  // A patch whose magic is wrong is deleted only when it lies in this folder (empty: never).
  void SetDownloadFolder(const Utf8String& folder) { m_downloadFolder = folder; }

  // Reader operations a consumer may use while a walk runs (the stream is open then).
  // The chunk size at the position without consuming anything: false with 20654 at the end of
  // the file, 20600 when fewer than 8 bytes are left.
  bool PeekChunkSize(uint32_t* size);
  // The stream's file position; false with 20640 when it cannot be read.
  bool GetPosition(uint64_t* position);
  // n bytes at the position, counted and hashed like any read, in a buffer the reader keeps
  // until the next call; null on failure.
  const uint8_t* BorrowBytes(uint32_t count);
  // Copies n bytes of a stream at an offset to a file at an offset, in pieces of at most 256
  // bytes; a short read pushes 20717, a short write 20718.
  static bool CopyRange(ZiPatchInputStream& source, uint64_t sourceOffset,
                        foundation::Win32File& destination, uint64_t destinationOffset,
                        uint64_t count);

  uint64_t GetFileSize() const { return m_fileSize; }
  uint64_t GetExtraProgressTotal() const { return m_extraProgressTotal; }
  uint64_t GetClearedBytes() const { return m_clearedBytes; }
  const ZiPatchHeader& GetHeader() const { return m_header; }
  uint64_t GetApfsFirst() const { return m_apfs[0]; }
  uint64_t GetApfsSecond() const { return m_apfs[1]; }

  // The slots, in their order.
  std::function<int(const Utf8String&, const ZiPatchHeader&, CancelRecord*)> OnFhdr;
  OptionSlot OnAplyOption1;
  OptionSlot OnAplyOption2;
  ChunkSlot OnAplyDone;
  std::function<int(uint64_t, uint64_t, CancelRecord*)> OnApfs;
  PathSlot OnAdir;
  PathSlot OnDeld;
  CommandSlot OnCommandA;
  CommandSlot OnCommandD;
  CommandSlot OnCommandI;
  CommandSlot OnCommandH;
  CommandSlot OnCommandF;
  std::function<int(const ProgressPair&)> OnProgress;
  CommandSlot OnCommandX;
  CommandSlot OnCommandT;
  CommandSlot OnCommandE;
  std::function<int(int)> OnBegin;
  // While OnEnd runs: whether the walk before it got through (not failed, not cancelled).
  bool WalkSucceeded() const { return m_walkSucceeded; }
  std::function<int(int)> OnEnd;

 private:
  enum class ReadOutcome { OK, STOP, FAILED, SHORT };
  struct ChunkHead {
    uint32_t size = 0;
    char tag[4] = {};
    bool Is(const char* name) const;
  };

  ReadOutcome ReadRaw(void* buffer, uint32_t count);
  bool ReportProgress();
  bool ReadExact(void* buffer, uint32_t count);
  // ReadExact's handling of a read's outcome: codes, and the patch thrown away when it is short.
  bool Outcome(ReadOutcome outcome);
  bool ReadCommandData(ArpkCommand& command);
  bool SkipExact(uint64_t count);
  bool ReadU32(uint32_t* value);
  bool ReadChunkHeader(ChunkHead* head);
  bool CheckChunkCrc();
  bool ReadPath(Utf8String* path, uint32_t* bytesUsed);
  // 0 a chunk head was peeked, 1 the end of the file, -1 failure (codes pushed).
  int PeekTag(char tag[4]);
  uint64_t BytesLeft() const;

  bool OpenStream();
  bool ReadMagic();
  bool ReadHeaderChunks();
  bool ReadHeaderChunk();
  bool ReadApfsChunk();
  bool ReadAplyChunks();
  bool ReadPathChunk(const ChunkHead& head, bool isAdir);
  bool DispatchArpkCommand(const ChunkHead& head);
  bool ReadEofChunk(const ChunkHead& head);
  bool Verify();
  bool LookAhead();
  void DeletePatchFile();
  bool InDownloadFolder() const;
  bool Walk(bool* cancelled);
  // Waits for the writes behind; false when one failed (then remembered in m_behindFailure).
  bool CatchUpBehind();
  // Sends the held reports whose writes are made.
  void SendHeldReports(uint64_t made);
  // Ends the walk as the failed write's command would have ended it.
  void FailAsBehind();
  void ScanAhead();

  Utf8String m_patchPath;
  Utf8String m_downloadFolder;
  CancelRecord* m_user = nullptr;
  uint64_t m_position = 0;
  ZiPatchInputStream m_stream;
  uint64_t m_fileSize = 0;
  ZiPatchHeader m_header;
  uint64_t m_apfs[2] = {};
  uint64_t m_extraProgressTotal = 0;
  uint64_t m_clearedBytes = 0;
  std::unique_ptr<uint8_t[]> m_borrowed;
  ChunkLookAhead* m_lookAhead = nullptr;
  uint64_t m_scanned = 0;  // the look-ahead has seen the chunks before this offset
  bool m_walkSucceeded = false;
  // The yield between body chunks comes once per this many patch bytes walked.
  uint64_t m_yieldedAt = 0;
  WritesBehind* m_behind = nullptr;
  bool m_behindOpen = false;  // the walk may still hold reports back
  std::optional<WriteBehind::Failure> m_behindFailure;
  struct HeldReport {
    uint64_t writes;  // the writes handed over before it
    ProgressPair pair;
  };
  std::deque<HeldReport> m_heldReports;
};

}  // namespace orvyn::patch
