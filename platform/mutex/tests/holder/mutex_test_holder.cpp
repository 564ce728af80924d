// Holds a named mutex for a test in another process: opens it (and owns it with "own", waiting up
// to 5 s, or with "try", not waiting), says "ready new" or "ready existed" on standard output, then
// waits to be killed, ending by itself after 30 s at most.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/mutex/named_mutex.h"

namespace {

orvyn::platform::NamedMutex g_processWide;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return 2;
  if (argc > 2 && std::strcmp(argv[2], "exit") == 0)
    return g_processWide.Create(argv[1]) ? 0 : 3;
  if (argc > 3) {
    std::error_code error;
    for (int i = 0; i < 5000 && !std::filesystem::exists(argv[3], error); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  orvyn::platform::NamedMutex mutex;
  if (!mutex.Create(argv[1]))
    return 3;
  const bool own = argc > 2 && std::strcmp(argv[2], "own") == 0;
  const bool tryOnly = argc > 2 && std::strcmp(argv[2], "try") == 0;
  if ((own || tryOnly) &&
      mutex.Wait(own ? 5000 : 0) != orvyn::platform::WaitResult::WAIT_OBJECT_0) {
    return 4;
  }
  std::fputs(mutex.AlreadyExisted() ? "ready existed\n" : "ready new\n", stdout);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return 0;
}
