/*
 * Wraps one platform file handle in calls that behave like C stream functions. Open turns the mode
 * string into an access and a disposition, and the calls that read, write or sync work on the
 * handle it leaves in m_stream, refusing when there is none. Read and both copies go through
 * ReadSome, which hides short reads; Print goes through Write. Print and the copies share the one
 * member buffer, so one object must not run two of them at once.
 */
#include "foundation/files/stdio_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_file.h"

namespace orvyn::foundation {
namespace {

using platform::fs::Access;
using platform::fs::Disposition;
using platform::fs::SeekOrigin;

struct StreamMode {
  Access access;
  Disposition disposition;
  bool append;
};

// Only the first character picks the case, while '+' counts anywhere, so "rb+" and "r+b" give the
// same result. An unknown first letter or an empty mode answers false and leaves out as it was.
bool ParseStreamMode(const char* mode, StreamMode& out) {
  if (mode == nullptr)
    return false;
  bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      out = {plus ? Access::ReadWrite : Access::Read, Disposition::OpenExisting, false};
      return true;
    case 'w':
      out = {plus ? Access::ReadWrite : Access::Write, Disposition::CreateAlways, false};
      return true;
    case 'a':
      out = {plus ? Access::ReadWrite : Access::Write, Disposition::OpenAlways, true};
      return true;
    default:
      return false;
  }
}

}  // namespace

StdioFile::StdioFile() {
  m_buffer[0] = '\0';
}

StdioFile::~StdioFile() {
  Close();
}

bool StdioFile::Open(const Utf8String& path, const char* mode, int retries) {
  Close();
  StreamMode parsed{};
  if (!ParseStreamMode(mode, parsed)) {
    ErrorCodeStack::SetErrno(EINVAL);
    return false;
  }
  std::string native = files_detail::ToNativePath(path);
  auto& fs = files_detail::Fs();
  int rc = fs.Open(native, parsed.access, parsed.disposition, m_stream);
  // A missing or read-only file fails at once, since waiting would not help. With retries at 3
  // there are up to four opens, with a sleep before each of the last three.
  if (rc != 0 && retries > 0 && FileUtil::IsFile(path) && !FileUtil::IsReadOnly(path)) {
    for (int attempt = 0; attempt < retries && rc != 0; ++attempt) {
      fs.SleepMs(FileUtil::RETRY_INTERVAL_MS);
      rc = fs.Open(native, parsed.access, parsed.disposition, m_stream);
    }
  }
  if (rc != 0) {
    ErrorCodeStack::SetErrno(rc);
    return false;
  }
  m_append = parsed.append;
  m_error = false;
  bool reads = std::strchr(mode, 'r') != nullptr;
  if (reads)
    m_readFlag = true;
  if (std::strchr(mode, 't') != nullptr)
    m_textFlag = true;
  // The size belongs to this open; the flags stay set from earlier ones.
  if (reads) {
    // The size is the offset reached by seeking to the end, so the position must go back before
    // the first read.
    int64_t end = 0;
    int64_t start = 0;
    if (m_stream->Seek(0, SeekOrigin::End, end) == 0)
      m_size = end;
    m_stream->Seek(0, SeekOrigin::Begin, start);
  }
  return true;
}

void StdioFile::Close() {
  if (m_stream) {
    m_stream->Close();
    m_stream.reset();
  }
}

// One platform read may give fewer bytes than asked, and zero bytes without an error means the
// end. done keeps what arrived before an error, which lets Read return a partial count.
int StdioFile::ReadSome(void* buffer, size_t count, size_t& done) {
  done = 0;
  char* bytes = static_cast<char*>(buffer);
  while (done < count) {
    size_t got = 0;
    int rc = m_stream->Read(bytes + done, count - done, got);
    if (rc != 0)
      return rc;
    if (got == 0)
      break;
    done += got;
  }
  return 0;
}

size_t StdioFile::Read(void* buffer, size_t count) {
  if (!m_stream) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_NOT_OPEN);
    return 0;
  }
  if (buffer == nullptr || count == 0)
    return 0;
  size_t done = 0;
  int rc = ReadSome(buffer, count, done);
  if (rc != 0) {
    m_error = true;
    ErrorCodeStack::SetErrno(rc);
  }
  return done;
}

size_t StdioFile::Write(const void* buffer, size_t count) {
  if (!m_stream || buffer == nullptr || count == 0) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_NOT_OPEN);
    return 0;
  }
  // Reads on an "a+" stream move the position, so each write goes back to the end first.
  if (m_append) {
    int64_t end = 0;
    m_stream->Seek(0, SeekOrigin::End, end);
  }
  const char* bytes = static_cast<const char*>(buffer);
  size_t total = 0;
  while (total < count) {
    size_t done = 0;
    int rc = m_stream->Write(bytes + total, count - total, done);
    // A write that succeeds with zero bytes would repeat forever, so it is taken as a full disk.
    if (rc != 0 || done == 0) {
      m_error = true;
      ErrorCodeStack::SetErrno(rc != 0 ? rc : ENOSPC);
      break;
    }
    total += done;
  }
  return total;
}

bool StdioFile::Print(const char* format, ...) {
  if (!m_stream || !m_textFlag || format == nullptr)
    return false;
  va_list args;
  va_start(args, format);
  int produced = std::vsnprintf(m_buffer, BUFFER_SIZE, format, args);
  va_end(args);
  if (produced < 0)
    return false;
  // vsnprintf returns the length the uncut text would have had, so the length is measured in the
  // buffer instead.
  size_t length = std::strlen(m_buffer);
  if (length == 0)
    return true;
  return Write(m_buffer, length) == length;
}

bool StdioFile::CopyTo(StdioFile& destination) {
  if (!m_stream) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_NOT_OPEN);
    return false;
  }
  for (;;) {
    size_t got = 0;
    int rc = ReadSome(m_buffer, BUFFER_SIZE, got);
    if (rc != 0) {
      ErrorCodeStack::SetErrno(rc);
      return false;
    }
    // 10,000 bytes go over as 8,192 and 1,808; the next read then gives zero and ends the loop.
    if (got == 0)
      return true;
    if (destination.Write(m_buffer, got) != got)
      return false;
  }
}

bool StdioFile::CopyToPath(const Utf8String& path) {
  if (!m_stream) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_NOT_OPEN);
    return false;
  }
  files_detail::TempFileBeside temp;
  int rc = temp.Create(files_detail::ToNativePath(path), false);
  for (;;) {
    if (rc != 0)
      break;
    size_t got = 0;
    rc = ReadSome(m_buffer, BUFFER_SIZE, got);
    if (rc != 0 || got == 0)
      break;
    rc = temp.WriteAll(m_buffer, got);
  }
  // A failed read or write arrives here with rc set and skips the commit; the destructor of temp
  // then removes the partial copy.
  if (rc == 0)
    rc = temp.Commit(true);
  if (rc != 0) {
    ErrorCodeStack::SetErrno(rc);
    return false;
  }
  return true;
}

bool StdioFile::Flush() {
  if (!m_stream) {
    ErrorCodeStack::ClearAndPush(ERR_FILE_NOT_OPEN);
    return false;
  }
  int rc = m_stream->Sync();
  if (rc != 0) {
    ErrorCodeStack::SetErrno(rc);
    return false;
  }
  return true;
}

}  // namespace orvyn::foundation
