#pragma once
// The one owner of background work. Each job runs on a named thread of its
// own and gets a stop token: it polls the token, and hangs a std::stop_callback
// on it to wake whatever blocking wait it sits in. Nothing is detached: the
// runner joins every thread it started, so whoever owns it can rely on no job
// outliving it.

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace ludorin {

class TaskRunner {
 public:
  using Job = std::function<void(std::stop_token)>;

  TaskRunner() = default;
  // Stops and joins everything still running.
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // Runs `job` on a new thread called `name`. Once a stop was requested the
  // job is dropped without running. Threads of jobs that have finished are
  // joined here, so a long session does not collect them.
  void start(std::string name, Job job);

  // Asks every running job to stop and refuses new ones; returns at once.
  void request_stop();
  // request_stop, then waits until every job has returned.
  void stop_and_join();

  // Jobs started that have not returned yet.
  std::size_t running() const;
  // Threads started and not yet joined: the running ones plus those that
  // finished since the last start.
  std::size_t threads() const;

 private:
  struct Slot {
    std::jthread thread;
    bool finished = false;
  };

  mutable std::mutex mutex_;
  std::list<Slot> slots_;
  bool stopping_ = false;
};

}  // namespace ludorin
