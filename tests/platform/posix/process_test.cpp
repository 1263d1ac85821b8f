/*
 * Starts real programs through start_process and collects them with wait_for_process, looking at
 * exit codes, start errors, inherited descriptors, path resolution and stopped waits. What a child
 * saw is written to files in its working directory, which may be read only after the wait has
 * returned.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <stop_token>
#include <thread>

#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;

TEST(Process, ExitStatusIsReported) {
  auto p = start_process({"/bin/sh", {"-c", "exit 3"}, {}, {}});
  ASSERT_TRUE(p) << p.error().text();
  auto status = wait_for_process(*p);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
}

TEST(Process, FailuresToStartAreErrors) {
  TempDir dir;
  auto missing = start_process({dir / "nope", {}, {}, {}});
  ASSERT_FALSE(missing);
  // Only the system's own wording is searched for, since other words may stand before it.
  EXPECT_NE(missing.error().text().find("No such file"), std::string::npos) << missing.error().text();

  auto bad_workdir = start_process({"/bin/sh", {"-c", "true"}, {}, dir / "gone"});
  ASSERT_FALSE(bad_workdir);

  test::write_text(dir / "not-executable", "#!/bin/sh\n");
  auto no_permission = start_process({dir / "not-executable", {}, {}, {}});
  ASSERT_FALSE(no_permission);
  EXPECT_NE(no_permission.error().text().find("Permission denied"), std::string::npos);
}

TEST(Process, OnlyStandardStreamsAreInherited) {
  TempDir dir;
  // Opened without close-on-exec, as fopen and many libraries do.
  const int fd = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT, 0644);
  // Descriptors 0 to 2 are the standard streams, which the child is meant to keep, so the probe
  // needs a higher one.
  ASSERT_GE(fd, 3);
  const std::string script = "if [ -e /proc/$$/fd/" + std::to_string(fd) +
                             " ]; then echo open; else echo closed; fi > fd; [ -e /proc/$$/fd/2 ] && echo yes > err";
  // The descriptor stays open in this process until the start has returned; closing it earlier
  // would make the check pass for nothing.
  auto p = start_process({"/bin/sh", {"-c", script}, {}, dir.path()});
  ::close(fd);
  ASSERT_TRUE(p) << p.error().text();
  ASSERT_TRUE(wait_for_process(*p));
  EXPECT_EQ(read_text(dir / "fd"), "closed\n");
  EXPECT_EQ(read_text(dir / "err"), "yes\n");
}

TEST(Process, RelativeProgramMeansRelativeToTheCaller) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  fs::copy_file("/bin/sh", dir / "mysh");
  // mysh exists in the caller's folder but not in elsewhere, so the start fails if the name is
  // resolved after changing to the child's working directory.
  auto p = start_process({"mysh", {"-c", "pwd > out"}, {}, dir / "elsewhere"});
  fs::current_path(old);
  ASSERT_TRUE(p) << p.error().text();
  ASSERT_TRUE(wait_for_process(*p));
  EXPECT_EQ(read_text(dir / "elsewhere" / "out"), (dir / "elsewhere").string() + "\n");
}

// The thread `tid` of this process sleeps in the kernel (in its wait).
bool sleeping(pid_t tid) {
  const std::string stat = read_text("/proc/self/task/" + std::to_string(tid) + "/stat");
  // "tid (name) S ...": the name may hold spaces, the state follows its ")".
  const auto close = stat.rfind(')');
  // The last ")" is the right one because the name may contain that character too: in "7 (a) b) S"
  // the state follows the second. An unreadable or empty text counts as not sleeping.
  return close != std::string::npos && stat.compare(close, 3, ") S") == 0;
}

TEST(Process, StoppedWaitReturnsAndTheProgramRunsOn) {
  auto p = start_process({"/bin/sleep", {"1000"}, {}, {}});
  ASSERT_TRUE(p) << p.error().text();
  std::stop_source stop;
  std::atomic<pid_t> waiter{0};
  // The thread writes this and the test reads it only after join, so it needs no lock; waiter is
  // polled while the thread runs and is therefore atomic.
  Result<std::optional<int>> outcome = 0;
  std::thread thread([&] {
    waiter = ::gettid();
    outcome = wait_for_process(*p, stop.get_token());
  });
  // Requesting the stop only once the thread sleeps makes this test the waking of a blocked wait,
  // not just a check made on entry.
  ASSERT_TRUE(test::wait_until([&] { return waiter != 0 && sleeping(waiter); }));
  stop.request_stop();
  thread.join();
  ASSERT_TRUE(outcome) << outcome.error().text();
  EXPECT_EQ(*outcome, std::nullopt);
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(p->pid(), 0), 0);

  // A stop requested before the wait ends it at once too.
  outcome = wait_for_process(*p, stop.get_token());
  ASSERT_TRUE(outcome) << outcome.error().text();
  EXPECT_EQ(*outcome, std::nullopt);
  // Not reaped: a later wait still gets the status.
  ::kill(p->pid(), SIGTERM);
  // Death by a signal is reported as 128 plus its number, so SIGTERM, which is 15, gives 143.
  EXPECT_EQ(wait_for_process(*p), 128 + SIGTERM);
}

TEST(Process, WaitingForAProcessThatIsNotOursFails) {
  // The system lets a process wait only for its own children, and both forms of the wait have to
  // pass that failure on.
  EXPECT_FALSE(wait_for_process(Process(1)));  // init: alive, but not our child
  std::stop_source stop;
  EXPECT_FALSE(wait_for_process(Process(1), stop.get_token()));
}

TEST(Process, NulBytesAreRefusedNotCut) {
  using namespace std::string_literals;
  TempDir dir;
  const struct {
    ProcessRequest spec;
    std::string error;
  } cases[] = {
      {{"/bin/true\0-x"s, {}, {}, {}}, "the program path contains a NUL byte"},
      {{"/bin/true", {"a", "b\0c"s}, {}, {}}, "argument 2 contains a NUL byte"},
      {{"/bin/true", {}, {{"A\0B"s, "v"}}, {}}, "an environment variable contains a NUL byte"},
      {{"/bin/true", {}, {{"A", "v\0w"s}}, {}}, "an environment variable contains a NUL byte"},
      {{"/bin/true", {}, {}, dir.path().string() + "\0/x"s}, "the working directory contains a NUL byte"},
  };
  // The s suffix keeps the bytes after the NUL in the string. Passed on as a C string, the first
  // program would be cut to /bin/true and start without complaint.
  for (const auto& c : cases) {
    auto p = start_process(c.spec);
    ASSERT_FALSE(p) << c.error;
    EXPECT_EQ(p.error().text(), c.error);
  }
}

}  // namespace
}  // namespace ludorin::platform
