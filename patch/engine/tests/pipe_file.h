#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace orvyn::patch::testing {

// A pipe posing as a data file: a helper that reads it waits until the pipe is given bytes or is
// closed. Only where the system has pipes that live in a folder (not on Windows).
class PipeFile {
 public:
  static bool Supported();

  explicit PipeFile(const std::string& path);
  ~PipeFile() { Close(); }
  PipeFile(const PipeFile&) = delete;
  PipeFile& operator=(const PipeFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // Closing ends every wait on the pipe: its reader then meets its end.
  void Close();
  // Puts bytes in the pipe and waits, at most `limit`, until a reader has taken them.
  bool Feed(std::size_t length, std::chrono::seconds limit);

 private:
  int m_fd = -1;
};

}  // namespace orvyn::patch::testing
