#include <fcntl.h>
#include <unistd.h>

#include "platform/dialogs/log_file.h"

namespace orvyn::platform::detail {

void AppendLogLine(const std::string& path, const std::string& line) {
  // One write on an appending file lands whole at the end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace orvyn::platform::detail
