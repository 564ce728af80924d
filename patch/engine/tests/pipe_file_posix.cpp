/*
 * Makes a named pipe and holds it open for reading and writing, so a reader of its path waits for
 * bytes instead of meeting the end.
 */
#include "patch/engine/tests/pipe_file.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "patch/engine/tests/engine_test_support.h"

namespace orvyn::patch::testing {

bool PipeFile::Supported() {
  return true;
}

PipeFile::PipeFile(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (::mkfifo(path.c_str(), 0600) == 0)
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

void PipeFile::Close() {
  // The destructor calls this too, so a second close must do nothing.
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
}

bool PipeFile::Feed(std::size_t length, std::chrono::seconds limit) {
  const Bytes bytes = Pattern(length, 9);
  if (::write(m_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Starts at the full length, so a failing ioctl doesn't pass for a drained pipe.
  int unread = static_cast<int>(length);
  while (::ioctl(m_fd, FIONREAD, &unread) == 0 && unread > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return unread == 0;
}

}  // namespace orvyn::patch::testing
