/*
 * Keeps the record file through POSIX calls. Replacing writes a sibling ".tmp" file and renames it
 * into place, while appending writes to the existing file directly; both go through WriteAll and
 * report failure as false.
 */
#include <fcntl.h>
#include <unistd.h>

#include "tools/gameclient/record_file.h"

namespace orvyn::tools {
namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // One write may take only part of the text, so the next continues after the bytes already
    // taken.
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0)
      return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

bool ReplaceRecordFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  // The flush comes before the rename, so the final name is not given to unflushed contents.
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool AppendToRecordFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool written = WriteAll(fd, text);
  ::close(fd);
  return written;
}

}  // namespace orvyn::tools
