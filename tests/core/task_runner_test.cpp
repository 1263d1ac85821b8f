#include "core/task_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "support/wait_until.h"

namespace ludorin {
namespace {

using test::wait_until;

// A job that blocks until its stop is requested, as a blocking wait would.
struct BlockUntilStopped {
  std::atomic<bool>* woke;
  void operator()(std::stop_token stop) const {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait(lock, stop, [] { return false; });
    *woke = true;
  }
};

TEST(TaskRunner, DestroyingItWakesAndJoinsEveryJob) {
  std::atomic<bool> first{false}, second{false};
  {
    TaskRunner runner;
    runner.start("eins", BlockUntilStopped{&first});
    runner.start("zwei", BlockUntilStopped{&second});
    ASSERT_TRUE(wait_until([&] { return runner.running() == 2; }));
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST(TaskRunner, FinishedThreadsAreJoinedByTheNextStart) {
  TaskRunner runner;
  for (int i = 0; i < 50; ++i) {
    runner.start("kurz", [](std::stop_token) {});
    EXPECT_EQ(runner.threads(), 1u) << i;
    ASSERT_TRUE(wait_until([&] { return runner.running() == 0; }));
  }
}

TEST(TaskRunner, NothingStartsOnceStopped) {
  TaskRunner runner;
  std::atomic<bool> woke{false}, late{false}, from_job{false};
  // On its way out a job tries to start another, as a worker queueing
  // follow-up work would.
  runner.start("wartet", [&](std::stop_token stop) {
    BlockUntilStopped{&woke}(stop);
    runner.start("danach", [&](std::stop_token) { from_job = true; });
  });
  ASSERT_TRUE(wait_until([&] { return runner.running() == 1; }));
  runner.request_stop();
  runner.start("zu-spaet", [&](std::stop_token) { late = true; });
  runner.stop_and_join();
  EXPECT_TRUE(woke);
  EXPECT_FALSE(late);
  EXPECT_FALSE(from_job);
  EXPECT_EQ(runner.threads(), 0u);
}

}  // namespace
}  // namespace ludorin
