// A program for the tests of starting programs: prints each argument after the first on a line of
// its own and ends with the status the first one names, or, when the first is "forever", waits
// until it is ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  for (int i = 2; i < argc; ++i)
    std::printf("%s\n", argv[i]);
  std::fflush(stdout);
  if (argc > 1 && std::string(argv[1]) == "forever") {
    for (;;)
      std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return argc > 1 ? std::atoi(argv[1]) : 0;
}
