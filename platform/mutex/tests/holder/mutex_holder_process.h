#pragma once
// For tests: the mutex_test_holder program in a child process, always ended and reaped.
#include <memory>
#include <string>

namespace orvyn::platform::test_support {

// A helper process that holds the mutex until it is killed (and is always killed and reaped).
class MutexHolderProcess {
 public:
  enum Mode { OPEN, OWN, TRY, EXIT };
  MutexHolderProcess(const char* name, Mode mode);
  // Start() starts the helper; Ready() then reads its answer.
  MutexHolderProcess();
  ~MutexHolderProcess();
  MutexHolderProcess(const MutexHolderProcess&) = delete;
  MutexHolderProcess& operator=(const MutexHolderProcess&) = delete;

  // With a go file, the helper waits (up to 5 s) for the file before it opens the mutex.
  void Start(const char* name, Mode mode, const std::string& goFile = "");
  // Whether the helper said it is ready (waiting generously for its answer).
  bool Ready();
  // Standard output on Windows ends lines with CR LF.
  bool SawItNew() { return Ready() && m_answer.starts_with("ready new"); }
  // The exit code once the helper has ended by itself (within 30 s), else -1.
  int ExitCode();
  void Kill();

  struct Child;

 private:
  std::unique_ptr<Child> m_child;
  std::string m_answer;
};

}  // namespace orvyn::platform::test_support
