#pragma once
// A file over a system handle: every data file of the patch client and the launcher.
//
// Modes: 'r' anywhere decides (open an existing file for reading), else 'w' (create or truncate
// for writing, making missing folders), else 'a' (open or create for writing, at the end). A '+'
// right after the first deciding letter adds the other access ("r+b" reads and writes, "rb+"
// only reads); an 'x' with 'w' creates only a file that is not there yet ("w+bx"). Failures leave
// the system's error as its Windows number (a full disk as 10711), or 10710 for a missing buffer
// or result pointer, on the calling thread's stack.

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"

namespace orvyn::foundation {

class Win32File {
 public:
  static constexpr uint32_t COPY_PIECE_SIZE = 4096;
  // Write hands the system at most this many bytes per call; positioned writes cut their pieces
  // at the file's multiples of it.
  static constexpr uint32_t WRITE_PIECE_SIZE = 131072;
  static constexpr int SEEK_ORIGIN_BEGIN = 0;
  static constexpr int SEEK_ORIGIN_CURRENT = 1;
  static constexpr int SEEK_ORIGIN_END = 2;

  Win32File();
  virtual ~Win32File();
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  // origin 0 start, 1 current, 2 end; false, with nothing reported, for a null result pointer,
  // another origin or a failure.
  virtual bool Seek(int64_t offset, int origin, int64_t* newPosition);
  // One read; true with 0 bytes at the end of the file.
  virtual bool Read(void* buffer, uint32_t count, uint64_t* done);
  // Copies exactly count bytes, or up to the source's end, in pieces of 4,096 bytes.
  virtual bool CopyFrom(Win32File& source, uint64_t count, uint64_t* total);
  // Copies until the source is exhausted; false on a read error or a write that falls short.
  // total is what was copied, also after a failure.
  virtual bool CopyAll(Win32File& source, uint64_t* total);
  virtual bool Write(const void* buffer, uint32_t count, uint64_t* done);
  // Reads at an absolute offset and puts the position back.
  virtual bool ReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset);

  bool Open(const Utf8String& path, const char* mode, int retries);
  // Opens base + '/' + relative (relative: '/' or '\' separators, no "." or ".." components)
  // without following a link anywhere below base: a link on the way fails as
  // ERROR_CANT_RESOLVE_FILENAME. A 'w' or 'a' mode makes the missing folders below base.
  bool OpenBeneath(const Utf8String& base, const Utf8String& relative, const char* mode);
  // Opens the file at the name in a folder held by its handle; a link there fails as
  // ERROR_CANT_RESOLVE_FILENAME.
  bool OpenIn(platform::fs::FolderHandle& folder, const Utf8String& name, const char* mode);
  // Opens for reading, with a position of its own, the very file the other has open: reached
  // through the other's handle, never by a name, so a file put in its place since is not read.
  bool OpenSameFile(const Win32File& other);
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }
  bool GetSize(uint64_t* size);
  // Cuts the file to the size (or lengthens it with zeros); the system's error when it cannot.
  bool SetSize(uint64_t size);
  bool Tell(int64_t* position);
  // Writes at an absolute offset and leaves the position where it was; past the end extends the
  // file.
  bool WriteAt(const void* buffer, uint32_t count, uint64_t* done, uint64_t offset);
  // Writes the pieces one after another from the offset, as WriteAt of their bytes joined would.
  bool WriteGatheredAt(const platform::fs::WritePiece* pieces, size_t count, uint64_t* done,
                       uint64_t offset);
  // Pushes what was written through to the disk.
  bool Flush();
  // Lets the system start putting the written range on the disk without waiting for it.
  void StartWriteBack(uint64_t offset, uint64_t count);

 private:
  // The checks and reporting around one read or write of the handle.
  bool TransferOnce(const void* buffer, uint64_t* done,
                    const std::function<int(size_t&)>& transfer);
  // Copies up to count bytes through the virtual Read and Write; the total so far, also after a
  // failure.
  bool CopyPieces(Win32File& source, uint64_t count, uint64_t* total);
  // Moves to the offset, runs the transfer and moves back to where the file was.
  bool AtOffset(uint64_t offset, const std::function<bool()>& transfer);

  std::unique_ptr<platform::fs::FileHandle> m_handle;
};

}  // namespace orvyn::foundation
