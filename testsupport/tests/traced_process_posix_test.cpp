#include "testsupport/traced_process_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::testsupport {
namespace {

// A child that opens the file `target` once told to go, then runs `calls` with its descriptor
// and ends; traced from before it opens the file.
class TracedChild {
 public:
  TracedChild(const std::string& target, void (*calls)(int, const std::string&)) {
    int go[2] = {-1, -1};
    if (::pipe(go) != 0)
      return;
    m_pid = ::fork();
    if (m_pid == 0) {
      char byte = 0;
      ::close(go[1]);
      if (::read(go[0], &byte, 1) == 1) {
        const int file = ::open(target.c_str(), O_WRONLY | O_CREAT, 0600);
        calls(file, target);
      }
      ::_exit(0);
    }
    ::close(go[0]);
    m_go = go[1];
  }
  ~TracedChild() { Wait(); }
  pid_t Pid() const { return m_pid; }
  void Wait() {
    if (m_go >= 0)
      ::close(m_go);
    m_go = -1;
    if (m_pid > 0) {
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
  }
  bool Go() const { return ::write(m_go, "g", 1) == 1; }

 private:
  pid_t m_pid = -1;
  int m_go = -1;
};

bool IsTheTarget(const std::string& path) {
  return path.size() >= 7 && path.compare(path.size() - 7, 7, "/target") == 0;
}

// A call on no file whose first argument is the file's number, a write of another file, then a
// write of the file.
void NumberThenWrite(int file, const std::string& target) {
  const int other = ::open((target + ".other").c_str(), O_WRONLY | O_CREAT, 0600);
  ::syscall(SYS_getpriority, file, 0);
  [[maybe_unused]] ssize_t written = ::write(other, "o", 1);
  written = ::write(file, "w", 1);
}

TEST(TracedProcess, HoldsTheCallOnTheFileNotAnotherCallTakingItsNumber) {
  TempFolder folder("orvyn-traced");
  const std::string target = folder.Path("target");
  TracedChild child(target, NumberThenWrite);
  ASSERT_GT(child.Pid(), 0);
  {
    TracedProcess traced(child.Pid());
    ASSERT_TRUE(traced.Traced());
    ASSERT_TRUE(child.Go());
    const auto held = traced.RunUntilACallOn(IsTheTarget, 10000);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(*held, child.Pid());
    // Held as the write enters: the file has not taken its byte, the other file has.
    EXPECT_EQ(ReadText(target + ".other"), "o");
    EXPECT_EQ(ReadText(target), "");
  }
  child.Wait();
  EXPECT_EQ(ReadText(target), "w");
}

// The first thread writes, then a thread it starts writes.
void WriteThenThreadWrites(int file, const std::string&) {
  [[maybe_unused]] ssize_t written = ::write(file, "1", 1);
  pthread_t thread;
  if (::pthread_create(
          &thread, nullptr,
          [](void* descriptor) -> void* {
            [[maybe_unused]] const ssize_t more =
                ::write(static_cast<int>(reinterpret_cast<intptr_t>(descriptor)), "2", 1);
            return nullptr;
          },
          reinterpret_cast<void*>(static_cast<intptr_t>(file))) == 0)
    ::pthread_join(thread, nullptr);
}

TEST(TracedProcess, LeavesTheFirstThreadFreeWhenAskedAndHoldsTheThreadsItStarts) {
  struct Case {
    TracedProcess::Stepped stepped;
    bool heldInTheFirstThread;
    const char* writtenWhenHeld;
  };
  for (const Case& test : {Case{TracedProcess::Stepped::EveryThread, true, ""},
                           Case{TracedProcess::Stepped::AllButTheFirst, false, "1"}}) {
    TempFolder folder("orvyn-traced");
    const std::string target = folder.Path("target");
    TracedChild child(target, WriteThenThreadWrites);
    ASSERT_GT(child.Pid(), 0);
    TracedProcess traced(child.Pid(), test.stepped);
    ASSERT_TRUE(traced.Traced());
    ASSERT_TRUE(child.Go());
    const auto held = traced.RunUntilACallOn(IsTheTarget, 10000);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(*held == child.Pid(), test.heldInTheFirstThread);
    EXPECT_EQ(ReadText(target), test.writtenWhenHeld);
  }
}

}  // namespace
}  // namespace orvyn::testsupport
