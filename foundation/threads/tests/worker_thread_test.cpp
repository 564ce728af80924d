/*
 * Runs WorkerThread through its life cycle with scripted callbacks: Init, then Step until one
 * returns non-zero or the state changes, then Exit, each call counted in an atomic. Around that it
 * checks stopping, joining and restarting, the sleep between steps, the cutting of names, failed
 * thread creation, and affinity and priority. Where timing matters, a latch or polling brings the
 * worker to a known point before the test acts, and final counts are read once Join or Stop has
 * returned.
 */
#include "foundation/threads/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/thread_registry.h"
#include "platform/threads/native_thread.h"
#include "platform/threads/scheduling.h"
#include "platform/threads/thread_calls.h"
#include "testsupport/latch.h"
#include "testsupport/wait_until.h"

namespace orvyn::foundation {
namespace {

// A worker whose three steps are scripted by the test.
class ScriptedWorker : public WorkerThread {
 public:
  explicit ScriptedWorker(bool sleep = false, const char* name = "ScriptedWorker",
                          uint32_t interval = 0)
      : WorkerThread(sleep, name, interval) {}
  // Stops the body while the callbacks and counters below still exist. They are destroyed before
  // the base class's destructor runs, so a thread still stepping then would use dead members.
  ~ScriptedWorker() override { Stop(); }

  // Tests set the callbacks before Start, because the worker's thread reads them without a lock.
  std::function<bool()> on_init = [] { return true; };
  // Non-zero ends the loop, so a worker left at its defaults takes exactly one step.
  std::function<int32_t(int)> on_step = [](int) { return 1; };
  std::atomic<int> inits{0};
  std::atomic<int> steps{0};
  std::atomic<int> exits{0};
  std::string thread_name;

 protected:
  bool Init() override {
    inits.fetch_add(1);
    // Asked on the worker's own thread, so this is the name the system holds. The string is not
    // atomic; read it only after Join.
    thread_name = platform::GetCurrentThreadName();
    return on_init();
  }
  // fetch_add returns the old value, so the callback gets indexes from 0 while steps already holds
  // the number of steps begun.
  int32_t Step() override { return on_step(steps.fetch_add(1)); }
  void Exit() override { exits.fetch_add(1); }
};

TEST(WorkerThread, RunsInitStepsAndExitOnce) {
  struct Case {
    const char* label;
    bool init_result;
    int steps_until_done;  // the step with this index returns non-zero
    int expected_steps;
    int expected_exits;
  };
  const Case cases[] = {
      {"init fails", false, 0, 0, 0},
      {"first step ends", true, 0, 1, 1},
      {"third step ends", true, 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedWorker worker;
    worker.on_init = [&] { return c.init_result; };
    // With steps_until_done at 2, indexes 0 and 1 return 0 and index 2 returns 7, which makes
    // three steps. When Init fails, neither Step nor Exit runs.
    worker.on_step = [&](int index) { return index == c.steps_until_done ? 7 : 0; };
    ASSERT_TRUE(worker.Start(0, 0));
    EXPECT_TRUE(worker.Join());
    EXPECT_TRUE(worker.IsFinished());
    EXPECT_EQ(worker.inits.load(), 1);
    EXPECT_EQ(worker.steps.load(), c.expected_steps);
    EXPECT_EQ(worker.exits.load(), c.expected_exits);
    EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
  }
}

TEST(WorkerThread, StopBeforeStartLeavesItFinishedUntilRestart) {
  ScriptedWorker worker;
  EXPECT_TRUE(worker.IsFinished());
  EXPECT_TRUE(worker.Stop());
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);

  // Start succeeds and makes a thread, but it does not reset the finished state that Stop left;
  // Restart does.
  ASSERT_TRUE(worker.Start(0, 0));
  worker.Join();
  EXPECT_EQ(worker.inits.load(), 0) << "a finished worker's body ends at once";
  EXPECT_EQ(worker.exits.load(), 0);

  ASSERT_TRUE(worker.Restart());
  worker.Join();
  EXPECT_EQ(worker.inits.load(), 1);
  EXPECT_EQ(worker.steps.load(), 1);
  EXPECT_EQ(worker.exits.load(), 1);
}

TEST(WorkerThread, RestartOfANeverStartedWorkerUsesDefaults) {
  ScriptedWorker worker;
  ASSERT_TRUE(worker.Restart());
  worker.Join();
  EXPECT_EQ(worker.inits.load(), 1);
  EXPECT_EQ(worker.GetStackSize(), 0u);
  EXPECT_EQ(worker.GetPriority(), 0);

  ASSERT_TRUE(worker.Start(1 << 20, platform::kThreadPriorityBelowNormal));
  worker.Join();
  ASSERT_TRUE(worker.Restart());
  worker.Join();
  // Two, not three: the Start above met a worker that had already finished, so its body ended
  // without Init. Only the two Restarts reached it.
  EXPECT_EQ(worker.inits.load(), 2);
  EXPECT_EQ(worker.GetStackSize(), 1u << 20) << "Restart reuses the last Start's figures";
  EXPECT_EQ(worker.GetPriority(), platform::kThreadPriorityBelowNormal);
}

TEST(WorkerThread, StopEndsTheLoopBetweenSteps) {
  ScriptedWorker worker;
  testsupport::Latch stepping(3);
  worker.on_step = [&](int index) {
    // More than three steps may run before Stop takes effect, so only indexes 0 to 2 count down
    // the latch of 3.
    if (index < 3) {
      stepping.count_down();
    }
    return 0;
  };
  ASSERT_TRUE(worker.Start(0, 0));
  stepping.wait();
  EXPECT_EQ(worker.GetState(), THREAD_RUNNING);
  EXPECT_TRUE(worker.Stop());
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
  EXPECT_EQ(worker.exits.load(), 1);
  EXPECT_TRUE(worker.IsFinished());
}

TEST(WorkerThread, StopBetweenInitAndFirstStepRunsOnlyExit) {
  ScriptedWorker worker;
  testsupport::Latch in_init(1);
  worker.on_init = [&] {
    in_init.count_down();
    // Holds Init until Stop, called on the test's thread, has changed the state. The wait then
    // gives true, so Init counts as successful and Exit is due although no step ran. A timeout
    // would give false and fail the exit check.
    return testsupport::WaitUntil([&] { return worker.GetState() == THREAD_STOP_REQUESTED; });
  };
  ASSERT_TRUE(worker.Start(0, 0));
  in_init.wait();
  EXPECT_TRUE(worker.Stop());
  EXPECT_EQ(worker.steps.load(), 0);
  EXPECT_EQ(worker.exits.load(), 1);
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
}

// Join only raises the stop flag, which the loop does not read: the steps go on until the
// state is changed.
TEST(WorkerThread, JoinWaitsForTheBodyToEndByItself) {
  ScriptedWorker worker;
  std::atomic<int> steps_seen{0};
  worker.on_step = [&](int) {
    steps_seen.fetch_add(1);
    return 0;
  };
  ASSERT_TRUE(worker.Start(0, 0));
  std::atomic<bool> joined{false};
  std::thread joiner([&] {
    worker.Join();
    joined = true;
  });
  // The raised flag shows that the joiner is inside Join, so the steps counted from here on ran in
  // spite of it.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return worker.IsStopRequested(); }));
  const int before = steps_seen.load();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return steps_seen.load() > before + 3; }));
  EXPECT_FALSE(joined.load());

  // Changes the state without waiting for the body; the loop then ends and lets the joiner return.
  worker.RequestStopState();
  joiner.join();
  EXPECT_TRUE(joined.load());
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
  EXPECT_EQ(worker.exits.load(), 1);
}

// RecordSleep is a plain function with no object to write to, so what it records lives in globals
// that each case resets.
std::atomic<int> sleeps_recorded{0};
std::atomic<uint32_t> last_sleep{0xFFFFFFFFu};
void RecordSleep(uint32_t milliseconds) {
  last_sleep = milliseconds;
  sleeps_recorded.fetch_add(1);
}

TEST(WorkerThread, SleepsBetweenStepsOnlyWhenAsked) {
  struct Case {
    bool sleep;
    uint32_t interval;
    int expected_sleeps;
  };
  for (const Case& c : {Case{false, 50, 0}, Case{true, 0, 2}, Case{true, 250, 2}}) {
    SCOPED_TRACE(c.interval);
    sleeps_recorded = 0;
    // No case uses this value as its interval, so a recorded sleep of 0 can be told from no sleep
    // at all.
    last_sleep = 0xFFFFFFFFu;
    ScriptedWorker worker(c.sleep, "Sleeper", c.interval);
    worker.SetSleeper(RecordSleep);
    // Three steps leave two gaps, hence two sleeps: none follows the step that ends the loop. An
    // interval of 0 still calls the sleeper.
    worker.on_step = [](int index) { return index == 2 ? 1 : 0; };
    ASSERT_TRUE(worker.Start(0, 0));
    worker.Join();
    EXPECT_EQ(worker.steps.load(), 3);
    EXPECT_EQ(sleeps_recorded.load(), c.expected_sleeps);
    if (c.expected_sleeps > 0) {
      EXPECT_EQ(last_sleep.load(), c.interval);
    }
  }
}

TEST(WorkerThread, KeepsNamesUpToTwentySevenCharacters) {
  struct Case {
    const char* name;
    const char* stored;
  };
  // The limit counts bytes: 25 letters and a two-byte character make 27 and fit, while 26 letters
  // and the same character make 28, so only the 26 letters are kept.
  const Case cases[] = {
      {"PatchInstaller", "PatchInstaller"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY\xC3\xA9", "ABCDEFGHIJKLMNOPQRSTUVWXY\xC3\xA9"},
      // A two-byte character across the limit is dropped whole.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC3\xA9", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
  };
  for (const Case& c : cases) {
    ScriptedWorker worker(false, c.name);
    EXPECT_STREQ(worker.GetName(), c.stored);
  }

  ScriptedWorker worker(false, "HttpClientUpdater");
  ASSERT_TRUE(worker.Start(0, 0));
  worker.Join();
  EXPECT_EQ(worker.thread_name, "HttpClientUpdat") << "the OS keeps 15 bytes of it";
}

TEST(WorkerThread, FailedThreadCreationDoesNotBlockStopOrJoin) {
  ScriptedWorker worker;
  platform::InjectThreadCreateFailures(1);
  EXPECT_FALSE(worker.Start(0, 0));
  EXPECT_TRUE(worker.IsFinished());
  EXPECT_TRUE(worker.Join());
  EXPECT_TRUE(worker.Stop());
  // The first injected failure was used up by Start, so another is needed for Restart.
  platform::InjectThreadCreateFailures(1);
  EXPECT_FALSE(worker.Restart());
  EXPECT_TRUE(worker.IsFinished());
  EXPECT_EQ(worker.inits.load(), 0);
  EXPECT_EQ(worker.GetThreadId(), Thread::kInvalidThreadId);
}

// The affinity set before a start reaches the thread; a worker's run then widens it again.
class AffinityProbe : public Thread {
 public:
  void Run() override { seen = platform::GetCurrentThreadAffinityMask(); }
  uint64_t seen = 0;
};

TEST(Thread, AppliesAffinityAtStart) {
  uint64_t process_mask = 0;
  uint64_t system_mask = 0;
  ASSERT_TRUE(ThreadRegistry::GetProcessAffinityMask(&process_mask, &system_mask));
  // A mask ANDed with its two's complement keeps only its lowest set bit: 1100 gives 0100. If that
  // bit lies above the low 32, the cast yields 0 and the next check fails.
  const auto lowest = static_cast<uint32_t>(process_mask & (~process_mask + 1));
  ASSERT_NE(lowest, 0u);

  AffinityProbe probe;
  probe.SetAffinityMask(lowest);
  ASSERT_NE(probe.Start(false, 0, 0, "probe"), Thread::kInvalidThreadId);
  probe.Wait();
  EXPECT_EQ(probe.seen, lowest);
  EXPECT_EQ(probe.GetAffinityMask(), lowest);
}

TEST(Thread, SetPriorityCallsTheSystemOnlyOnChange) {
  if (platform::ChooseLoweringMethod() != platform::LoweringMethod::kNice) {
    GTEST_SKIP() << "this process lowers threads by scheduling class, not by nice value";
  }
  ScriptedWorker worker;
  testsupport::Latch running(1);
  worker.on_step = [&](int index) {
    if (index == 0) {
      running.count_down();
    }
    return 0;
  };
  ASSERT_TRUE(worker.Start(0, 0));
  running.wait();
  const uint32_t tid = worker.GetThreadId();

  worker.SetPriority(platform::kThreadPriorityLowest);
  EXPECT_EQ(platform::ReadThreadPriority(tid), platform::kThreadPriorityLowest);
  // Moved behind its back: a repeat of the same priority must not touch the thread.
  ASSERT_TRUE(platform::ApplyThreadPriority(tid, platform::kThreadPriorityBelowNormal,
                                            platform::LoweringMethod::kNice));
  // The worker still has Lowest on record, so this call changes nothing and the system keeps
  // BelowNormal. Idle differs from the record and does get through.
  worker.SetPriority(platform::kThreadPriorityLowest);
  EXPECT_EQ(platform::ReadThreadPriority(tid), platform::kThreadPriorityBelowNormal);
  worker.SetPriority(platform::kThreadPriorityIdle);
  EXPECT_EQ(platform::ReadThreadPriority(tid), platform::kThreadPriorityIdle);
  // The step callback refers to the latch, which is declared after the worker and so is destroyed
  // first; the body has to end before that.
  worker.Stop();
}

}  // namespace
}  // namespace orvyn::foundation
