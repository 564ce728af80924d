/*
 * Opens files by a mode string and moves bytes through one owned system handle, turning failures
 * of opening and transfer into entries on the error stack. Each way of opening first closes what
 * was open, so a failed open leaves the object closed. Sequential transfers use the handle's
 * position, positioned reads borrow it, and positioned writes pass their offset straight to the
 * handle. Reads and writes share one routine for argument checks and byte counts, and copying is
 * built on top of them.
 */
#include "foundation/files/win32_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"
#include "foundation/files/path_util.h"
#include "platform/core/win32_error.h"

namespace orvyn::foundation {
namespace {

using files_detail::ReportSystemError;
using platform::fs::Access;
using platform::fs::Disposition;
using platform::fs::SeekOrigin;

struct HandleMode {
  bool valid = false;
  Access access = Access::Read;
  Disposition disposition = Disposition::OpenExisting;
  bool createsFolders = false;
  bool atEnd = false;
};

// The letters are searched in the order r, w, a, so their place in the string does not matter. For
// "w+bx" there is no 'r', 'w' is found first with '+' right behind it, and the 'x' turns
// CreateAlways into CreateNew, giving ReadWrite access. In "rb+" the character after 'r' is 'b',
// so the access stays Read.
HandleMode ParseHandleMode(const char* mode) {
  const char* decider = std::strchr(mode, 'r');
  char letter = 'r';
  if (decider == nullptr) {
    decider = std::strchr(mode, 'w');
    letter = 'w';
  }
  if (decider == nullptr) {
    decider = std::strchr(mode, 'a');
    letter = 'a';
  }
  HandleMode parsed;
  // Without a deciding letter valid stays false, which the callers turn into EINVAL.
  if (decider == nullptr)
    return parsed;
  bool plus = decider[1] == '+';
  parsed.valid = true;
  switch (letter) {
    case 'r':
      parsed.access = plus ? Access::ReadWrite : Access::Read;
      parsed.disposition = Disposition::OpenExisting;
      break;
    case 'w':
      parsed.access = plus ? Access::ReadWrite : Access::Write;
      // 'x' as C11's: the file must not exist yet.
      parsed.disposition =
          std::strchr(mode, 'x') != nullptr ? Disposition::CreateNew : Disposition::CreateAlways;
      parsed.createsFolders = true;
      break;
    default:
      parsed.access = plus ? Access::ReadWrite : Access::Write;
      parsed.disposition = Disposition::OpenAlways;
      parsed.createsFolders = true;
      parsed.atEnd = true;
      break;
  }
  return parsed;
}

}  // namespace

Win32File::Win32File() = default;

Win32File::~Win32File() {
  Close();
}

bool Win32File::Open(const Utf8String& path, const char* mode, int retries) {
  if (mode == nullptr)
    return false;
  Close();
  HandleMode parsed = ParseHandleMode(mode);
  std::string native = files_detail::ToNativePath(path);
  auto& fs = files_detail::Fs();
  auto attempt = [&]() -> int {
    if (!parsed.valid)
      return EINVAL;
    return fs.Open(native, parsed.access, parsed.disposition, m_handle);
  };
  int rc = attempt();
  if (rc != 0 && parsed.createsFolders) {
    // A bare name has no folder to make.
    Utf8String folder = PathUtil::GetDirectory(path);
    // Folders are made only after a first attempt has failed, so an open into an existing folder
    // pays nothing for this. One further attempt follows, whose result replaces the first error.
    if (!folder.IsEmpty() && !FileUtil::IsDirectory(folder)) {
      FileUtil::CreateDirectoryTree(folder);
      rc = attempt();
    }
  }
  // Waiting is kept for a file that exists and is not read-only, where the obstacle may pass; a
  // missing or read-only file fails at once. With retries at 3, up to three more attempts follow,
  // each after one interval.
  if (rc != 0 && retries > 0 && FileUtil::IsFile(path) && !FileUtil::IsReadOnly(path)) {
    for (int i = 0; i < retries && rc != 0; ++i) {
      fs.SleepMs(FileUtil::RETRY_INTERVAL_MS);
      rc = attempt();
    }
  }
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  // The position is moved to the end once, at opening. Seek can move it afterwards, and later
  // writes then go where it points.
  if (parsed.atEnd) {
    int64_t position = 0;
    if (!Seek(0, SEEK_ORIGIN_END, &position)) {
      ReportSystemError(EIO);
      Close();
      return false;
    }
  }
  return true;
}

bool Win32File::OpenBeneath(const Utf8String& base, const Utf8String& relative, const char* mode) {
  if (mode == nullptr)
    return false;
  Close();
  HandleMode parsed = ParseHandleMode(mode);
  // Checked before the folder is opened, so that an unusable mode is refused without touching the
  // disk.
  if (!parsed.valid) {
    ReportSystemError(EINVAL);
    return false;
  }
  Utf8String folderPart;
  Utf8String name;
  SplitBeneath(relative, &folderPart, &name);
  std::unique_ptr<platform::fs::FolderHandle> folder =
      OpenFolderBeneath(base, folderPart, parsed.createsFolders);
  // The folder handle is needed only for this call and is released on return; the file keeps its
  // own handle.
  return folder && OpenIn(*folder, name, mode);
}

bool Win32File::OpenIn(platform::fs::FolderHandle& folder, const Utf8String& name,
                       const char* mode) {
  if (mode == nullptr)
    return false;
  Close();
  HandleMode parsed = ParseHandleMode(mode);
  int rc = parsed.valid ? 0 : EINVAL;
  if (rc == 0)
    rc = folder.Open(files_detail::ToNativePath(name), parsed.access, parsed.disposition, m_handle);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  if (parsed.atEnd) {
    int64_t position = 0;
    if (!Seek(0, SEEK_ORIGIN_END, &position)) {
      ReportSystemError(EIO);
      Close();
      return false;
    }
  }
  return true;
}

// Closing comes first, so passing the object itself finds no handle and ends in EBADF.
bool Win32File::OpenSameFile(const Win32File& other) {
  Close();
  const int rc = other.m_handle ? other.m_handle->OpenAgainForReading(m_handle) : EBADF;
  if (rc != 0) {
    m_handle.reset();
    ReportSystemError(rc);
    return false;
  }
  return true;
}

// Dropping the handle is what makes IsOpen answer false, and it makes a second call do nothing.
void Win32File::Close() {
  if (m_handle) {
    m_handle->Close();
    m_handle.reset();
  }
}

bool Win32File::SetSize(uint64_t size) {
  if (!m_handle)
    return false;
  if (const int rc = m_handle->SetSize(size); rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

bool Win32File::GetSize(uint64_t* size) {
  if (size == nullptr || !m_handle)
    return false;
  return m_handle->GetSize(*size) == 0;
}

// Errors are not pushed here, which is why the opening methods push EIO themselves when the move
// to the end fails.
bool Win32File::Seek(int64_t offset, int origin, int64_t* newPosition) {
  if (newPosition == nullptr || !m_handle)
    return false;
  SeekOrigin from;
  switch (origin) {
    case SEEK_ORIGIN_BEGIN:
      from = SeekOrigin::Begin;
      break;
    case SEEK_ORIGIN_CURRENT:
      from = SeekOrigin::Current;
      break;
    case SEEK_ORIGIN_END:
      from = SeekOrigin::End;
      break;
    default:
      return false;
  }
  return m_handle->Seek(offset, from, *newPosition) == 0;
}

bool Win32File::Tell(int64_t* position) {
  if (position == nullptr || !m_handle)
    return false;
  return m_handle->Seek(0, SeekOrigin::Current, *position) == 0;
}

bool Win32File::Read(void* buffer, uint32_t count, uint64_t* done) {
  // The lambda may use m_handle unchecked because TransferOnce runs it only after finding the
  // handle present.
  return TransferOnce(buffer, done,
                      [&](size_t& moved) { return m_handle->Read(buffer, count, moved); });
}

// Large writes go down in pieces that stay in the processor's cache on their way into the page
// cache; one multi-megabyte write costs many times more copying time.  A piece that falls short
// ends the write with what was moved so far, as one short write would.
bool Win32File::Write(const void* buffer, uint32_t count, uint64_t* done) {
  return TransferOnce(buffer, done, [&](size_t& moved) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    moved = 0;
    // A count of 300,000 goes down as 131,072, 131,072 and 37,856 bytes. The test stands at the
    // end, so a count of 0 still makes one call to the handle.
    do {
      const size_t want = std::min<size_t>(count - moved, WRITE_PIECE_SIZE);
      size_t put = 0;
      const int rc = m_handle->Write(bytes + moved, want, put);
      // Added before the error check, so the caller learns of bytes that a failing call did move.
      moved += put;
      if (rc != 0)
        return rc;
      if (put < want)
        break;
    } while (moved < count);
    return 0;
  });
}

// The result is zeroed before the handle is checked and set again before the transfer's error is
// looked at, so a caller with valid pointers can rely on it after a failure too. A short transfer
// without an error returns true; callers must compare the count themselves.
bool Win32File::TransferOnce(const void* buffer, uint64_t* done,
                             const std::function<int(size_t&)>& transfer) {
  if (buffer == nullptr || done == nullptr) {
    ErrorCodeStack::ClearAndPush(ERR_BAD_ARGUMENT);
    return false;
  }
  *done = 0;
  if (!m_handle) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_HANDLE);
    return false;
  }
  size_t moved = 0;
  int rc = transfer(moved);
  *done = moved;
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

bool Win32File::ReadAt(void* buffer, uint32_t count, uint64_t* done, uint64_t offset) {
  // Goes through the virtual Read, so a subclass's reading applies to positioned reads as well.
  return AtOffset(offset, [&] { return Read(buffer, count, done); });
}

bool Win32File::WriteAt(const void* buffer, uint32_t count, uint64_t* done, uint64_t offset) {
  // Needed here because further down only the address of the local piece is checked, and that is
  // never null.
  if (buffer == nullptr) {
    ErrorCodeStack::ClearAndPush(ERR_BAD_ARGUMENT);
    return false;
  }
  const platform::fs::WritePiece piece{buffer, count};
  return WriteGatheredAt(&piece, 1, done, offset);
}

// The pieces handed to the system end at the file's multiples of WRITE_PIECE_SIZE, wherever the
// write starts: a piece that starts in the middle of one of those spans makes the page cache
// handle the page it shares with the previous write twice, and the flush of such pages to the disk
// costs noticeably more than that of whole spans.
bool Win32File::WriteGatheredAt(const platform::fs::WritePiece* pieces, size_t count,
                                uint64_t* done, uint64_t offset) {
  if (pieces == nullptr && count != 0) {
    ErrorCodeStack::ClearAndPush(ERR_BAD_ARGUMENT);
    return false;
  }
  return TransferOnce(pieces, done, [&](size_t& moved) {
    moved = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX))
      return EINVAL;
    constexpr size_t MOST_PIECES = 64;
    platform::fs::WritePiece span[MOST_PIECES];
    size_t next = 0;     // the piece the span starts in
    size_t skipped = 0;  // bytes of that piece written before the span
    for (;;) {
      // Steps over finished and empty pieces, so that the span starts at a piece with bytes left
      // and the end of the list is noticed.
      while (next < count && skipped == pieces[next].count) {
        ++next;
        skipped = 0;
      }
      if (next == count)
        return 0;
      const uint64_t at = offset + moved;
      // Room up to the next multiple. Writing 200,000 bytes at offset 131,000 leaves room for 72
      // first; the following spans start on multiples and take 131,072 and 68,856 bytes.
      size_t room = WRITE_PIECE_SIZE - static_cast<size_t>(at % WRITE_PIECE_SIZE);
      size_t n = 0;
      size_t want = 0;
      // A span ends when its room is used up, the pieces run out or 64 entries are filled. Only
      // its first piece can be partly written already, so only that one starts at skipped.
      for (size_t i = next; i < count && room > 0 && n < MOST_PIECES; ++i) {
        const size_t from = i == next ? skipped : 0;
        const size_t take = std::min(room, pieces[i].count - from);
        if (take == 0)
          continue;
        span[n++] = {static_cast<const uint8_t*>(pieces[i].bytes) + from, take};
        want += take;
        room -= take;
      }
      size_t put = 0;
      const int rc = m_handle->WriteAt(span, n, at, put);
      moved += put;
      // Converts the bytes written back into a place in the list. With pieces of 100 and 50 bytes
      // and 120 written, the first is used up and next names the second with skipped at 20.
      for (size_t left = put; left > 0;) {
        const size_t step = std::min(left, pieces[next].count - skipped);
        skipped += step;
        left -= step;
        if (skipped == pieces[next].count) {
          ++next;
          skipped = 0;
        }
      }
      if (rc != 0)
        return rc;
      // A short write ends the work without an error, leaving the count to tell how far it came.
      if (put < want)
        return 0;
    }
  });
}

bool Win32File::AtOffset(uint64_t offset, const std::function<bool()>& transfer) {
  if (!m_handle) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_HANDLE);
    return false;
  }
  // The handle's Seek takes a signed offset, so a larger value would turn negative in the cast
  // below.
  if (offset > static_cast<uint64_t>(INT64_MAX)) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_PARAMETER);
    return false;
  }
  int64_t saved = 0;
  int64_t position = 0;
  // A move by 0 from the current position changes nothing and yields the place to return to.
  int rc = m_handle->Seek(0, SeekOrigin::Current, saved);
  if (rc == 0)
    rc = m_handle->Seek(static_cast<int64_t>(offset), SeekOrigin::Begin, position);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  if (!transfer())
    return false;
  rc = m_handle->Seek(saved, SeekOrigin::Begin, position);
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

bool Win32File::CopyAll(Win32File& source, uint64_t* total) {
  // The largest count serves as no limit, so the copy ends at the source's end.
  return CopyPieces(source, UINT64_MAX, total);
}

bool Win32File::CopyFrom(Win32File& source, uint64_t count, uint64_t* total) {
  return CopyPieces(source, count, total);
}

// Copying 10,000 bytes takes pieces of 4,096, 4,096 and 1,808. Both files are used from their
// current positions, which move along with the copy.
bool Win32File::CopyPieces(Win32File& source, uint64_t count, uint64_t* total) {
  if (total == nullptr)
    return false;
  char piece[COPY_PIECE_SIZE];
  *total = 0;
  uint64_t remaining = count;
  while (remaining > 0) {
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(remaining, COPY_PIECE_SIZE));
    uint64_t got = 0;
    if (!source.Read(piece, want, &got))
      return false;
    // The end of the source is a success even when fewer than count bytes were copied; total tells
    // the difference.
    if (got == 0)
      break;
    uint64_t put = 0;
    if (!Write(piece, static_cast<uint32_t>(got), &put))
      return false;
    *total += put;
    // Write treats falling short as success, so it is caught here and reported as a full disk. The
    // bytes that did arrive are already in total.
    if (put != got) {
      ErrorCodeStack::SetWin32Error(platform::ERROR_DISK_FULL);
      return false;
    }
    remaining -= got;
  }
  return true;
}

// Only a hint: no result comes back and a closed file is ignored. Flush is the call that reports
// whether the data was synced.
void Win32File::StartWriteBack(uint64_t offset, uint64_t count) {
  if (m_handle)
    m_handle->StartWriteBack(offset, count);
}

bool Win32File::Flush() {
  if (!m_handle) {
    ErrorCodeStack::SetWin32Error(platform::ERROR_INVALID_HANDLE);
    return false;
  }
  int rc = m_handle->Sync();
  if (rc != 0) {
    ReportSystemError(rc);
    return false;
  }
  return true;
}

}  // namespace orvyn::foundation
