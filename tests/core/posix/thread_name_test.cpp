/*
 * Checks that a job's thread carries the name given to start: the job reads its own name and hands
 * it back through a promise.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <string>
#include <utility>

#include "core/task_runner.h"

namespace ludorin {
namespace {

TEST(TaskRunner, JobsRunOnThreadsOfTheirOwnName) {
  const std::pair<std::string, std::string> cases[] = {
      {"download-7", "download-7"},
      {"library-scan", "library-scan"},
      {"ein-sehr-langer-name", "ein-sehr-langer"},  // the system keeps 15 bytes
  };
  TaskRunner runner;
  for (const auto& [name, expected] : cases) {
    std::promise<std::string> seen;
    auto result = seen.get_future();
    runner.start(name, [&seen](std::stop_token) {
      // Room for the 15 bytes kept plus the terminating zero.
      char buf[16] = {};
      pthread_getname_np(pthread_self(), buf, sizeof buf);
      seen.set_value(buf);
    });
    EXPECT_EQ(result.get(), expected);
  }
}

}  // namespace
}  // namespace ludorin
