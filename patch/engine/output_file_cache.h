#pragma once
// The game file kept open between consecutive adds to the same file, so a large file that arrives
// in many pieces is opened once. The applier owns one and empties it at every file operation that
// is not an add, every data-block clear and the end of every walk; one thread uses it at a time.

#include <cstdint>
#include <memory>

#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

class OutputFileCache {
 public:
  OutputFileCache() = default;
  ~OutputFileCache() = default;
  OutputFileCache(const OutputFileCache&) = delete;
  OutputFileCache& operator=(const OutputFileCache&) = delete;

  // The open file for the path: the cached one when the path is the same, else the cached one is
  // closed and the path opened with the mode, up to 16 attempts 2,000 ms apart for a file another
  // program holds. 0 and *file set, or the code (the caller sets the detail text).
  int Open(const foundation::Utf8String& path, const char* mode, foundation::Win32File** file);
  void Close();
  // How often a file was opened (tests).
  std::uint64_t OpenCount() const { return m_opens; }

 private:
  std::unique_ptr<foundation::Win32File> m_file;
  std::unique_ptr<foundation::Utf8String> m_path;
  std::uint64_t m_opens = 0;
};

}  // namespace orvyn::patch
