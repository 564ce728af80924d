#pragma once
// A file read and written in the manner of a C runtime stream: fopen-style modes, byte counts as
// results, formatted output. Serves configuration files, stream copies, sizes and hashes.
//
// Failures leave the C library's error (ENOSPC as 10711) or 10709 on the calling thread's stack.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/text/utf8_string.h"
#include "platform/core/printf_format.h"
#include "platform/fs/file_system.h"

namespace orvyn::foundation {

class StdioFile {
 public:
  static constexpr size_t BUFFER_SIZE = 8192;

  StdioFile();
  virtual ~StdioFile();
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  // mode as fopen's: "r", "w", "a", each with an optional '+'; 'b' and 't' are accepted. 'r'
  // anywhere in the mode records the size; 't' enables Print. A file already open is closed first.
  // retries: further attempts 100 ms apart while the path is a file that is not read-only.
  bool Open(const Utf8String& path, const char* mode, int retries);
  void Close();
  bool IsOpen() const { return m_stream != nullptr; }

  // Bytes read; fewer than asked at the end of the file or on an error.
  size_t Read(void* buffer, size_t count);
  // Bytes written; 10709 and 0 without a stream, a buffer or bytes to write.
  size_t Write(const void* buffer, size_t count);
  // Formats (output cut at 8,191 bytes) and writes the text unchanged. Only on a text-mode stream;
  // false, with nothing reported, otherwise. False with the error when the write fails.
  bool Print(const char* format, ...) ORVYN_PRINTF_FORMAT(2, 3);
  // Copies the rest of this stream to the destination's, 8,192 bytes at a time. False when a read
  // fails or a piece is not written whole (a destination without a stream reports 10709).
  bool CopyTo(StdioFile& destination);
  // Copies the rest of this stream into a new file at the path, through a temporary file renamed
  // over the path at the end, so a failed copy leaves nothing half-written there.
  bool CopyToPath(const Utf8String& path);
  // Pushes what was written through to the disk.
  bool Flush();

  // A read or write of this stream has failed since it was opened (as the runtime's error flag).
  bool HasError() const { return m_error; }

  // Size when opened with 'r' in the mode (64-bit); flags as the last open set them.
  int64_t GetSize() const { return m_size; }
  bool IsReadMode() const { return m_readFlag; }
  bool IsTextMode() const { return m_textFlag; }

 private:
  int ReadSome(void* buffer, size_t count, size_t& done);

  std::unique_ptr<platform::fs::FileHandle> m_stream;
  int64_t m_size = 0;
  bool m_readFlag = false;
  bool m_textFlag = false;
  bool m_append = false;
  bool m_error = false;
  char m_buffer[BUFFER_SIZE];
};

}  // namespace orvyn::foundation
