/*
 * Checks SerialWorker by parking its thread inside a gated task, so that whatever is posted
 * meanwhile has to wait. Each test opens the gate itself and reads the results after Drain or
 * after the worker's destructor has joined the thread.
 */
#include "foundation/threads/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "testsupport/wait_until.h"

namespace orvyn::foundation {
namespace {

using namespace std::chrono_literals;

// Holds the worker inside a task until the test opens it.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::atomic<bool> entered{false};
  SerialWorker::Task Task() {
    return [this] {
      entered = true;
      // The time limit lets the worker's destructor finish its join even if the gate is never
      // opened.
      opened.wait_for(10s);
    };
  }
};

TEST(SerialWorker, RunsTasksOnItsOwnThreadAndDrainWaitsForTheRunningOne) {
  SerialWorker worker;
  EXPECT_TRUE(worker.IsIdle());
  worker.Drain();  // nothing to wait for

  Gate gate;
  worker.Post(gate.Task());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return gate.entered.load(); }));
  EXPECT_FALSE(worker.IsIdle());
  auto drained = std::async(std::launch::async, [&] { worker.Drain(); });
  // A timeout here means Drain is still blocked by the task in the gate.
  EXPECT_EQ(drained.wait_for(50ms), std::future_status::timeout);
  gate.open.set_value();
  EXPECT_EQ(drained.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(worker.IsIdle());

  std::thread::id ranOn;
  worker.Post([&] { ranOn = std::this_thread::get_id(); });
  worker.Drain();
  // A default-constructed id stands for no thread, so this shows that the task ran at all.
  EXPECT_NE(ranOn, std::thread::id());
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(SerialWorker, TheNewestWaitingTaskReplacesTheOlder) {
  SerialWorker worker;
  Gate gate;
  std::string ran;
  worker.Post(gate.Task());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return gate.entered.load(); }));
  // The gated task has already left the slot, so "b" waits there until "c" overwrites it.
  worker.Post([&] { ran += "b"; });
  worker.Post([&] { ran += "c"; });
  worker.Post(nullptr);  // ignored: "c" still waits
  gate.open.set_value();
  worker.Drain();
  EXPECT_EQ(ran, "c");
}

TEST(SerialWorker, AWaitingTaskStillRunsWhenTheWorkerEnds) {
  std::atomic<int> runs{0};
  Gate gate;
  {
    SerialWorker worker;
    worker.Post(gate.Task());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return gate.entered.load(); }));
    worker.Post([&] { runs += 1; });
    gate.open.set_value();
  }
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace orvyn::foundation
