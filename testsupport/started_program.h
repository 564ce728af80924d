#pragma once
// A program a test starts and reads the standard output of: a test server that prints its
// address, a helper that reports what it did. Whatever the program writes is taken in as it comes,
// so it never stalls on a full pipe; the program (and whatever it started) is ended when the
// object goes, unless it ended first.
//
// On Windows, argv[0] may also name a Linux program (a helper of the Linux build that
// ORVYN_HOST_TOOLS names): Wine starts those detached, so their output and end are passed through
// files of a temporary folder instead of a pipe and a handle.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvyn::testsupport {

struct ProgramProcess;
struct ProgramProcessDeleter {
  void operator()(ProgramProcess* process) const;
};

class StartedProgram {
 public:
  // argv[0] is a path. Started() tells whether it could be started.
  explicit StartedProgram(const std::vector<std::string>& argv);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return m_process != nullptr; }
  // The next whole line of its standard output, without the line end; none when the output
  // ended first or the limit passed.
  std::optional<std::string> ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Everything it wrote so far that no ReadLine took.
  std::string TakeOutput();
  // Its exit status once it has ended within the limit; none while it runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // Ends it (and what it started) outright and waits for its end.
  void Kill();

 private:
  void ReadUntilTheEnd();

  std::unique_ptr<ProgramProcess, ProgramProcessDeleter> m_process;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_output;
  bool m_outputEnded = false;
  std::thread m_reader;
};

}  // namespace orvyn::testsupport
