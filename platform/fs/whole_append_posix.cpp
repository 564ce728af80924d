#include "platform/fs/whole_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvyn::platform {

bool AppendWhole(const std::string& path, std::string_view text) {
  // One write on an appending file lands whole at the end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  ssize_t written;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  ::close(fd);
  return written == static_cast<ssize_t>(text.size());
}

}  // namespace orvyn::platform
