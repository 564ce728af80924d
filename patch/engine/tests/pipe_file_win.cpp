#include "patch/engine/tests/pipe_file.h"

namespace orvyn::patch::testing {

// Windows keeps its pipes out of folders: a file there never makes its reader wait.
bool PipeFile::Supported() {
  return false;
}

PipeFile::PipeFile(const std::string&) {}

void PipeFile::Close() {}

bool PipeFile::Feed(std::size_t, std::chrono::seconds) {
  return false;
}

}  // namespace orvyn::patch::testing
