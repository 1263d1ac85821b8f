/*
 * Starts real child processes and checks what they get from the caller and what comes back. A
 * child reports through its exit status or through files in a temporary folder, which are read
 * once it has ended or, for a detached one, once its file appears.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "support/temp_dir.h"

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
  // A program that cannot be run has to fail in the start itself, with the system's reason, and
  // not as the exit status of a child.
  auto missing = start_process({dir / "nope", {}, {}, {}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("No such file"), std::string::npos) << missing.error().text();

  auto bad_workdir = start_process({"/bin/sh", {"-c", "true"}, {}, dir / "gone"});
  ASSERT_FALSE(bad_workdir);

  // The file is written without execute permission, which gives a different reason than a missing
  // one.
  test::write_text(dir / "not-executable", "#!/bin/sh\n");
  auto no_permission = start_process({dir / "not-executable", {}, {}, {}});
  ASSERT_FALSE(no_permission);
  EXPECT_NE(no_permission.error().text().find("Permission denied"), std::string::npos);
}

TEST(Process, OnlyStandardStreamsAreInherited) {
  TempDir dir;
  // Opened without close-on-exec, as fopen and many libraries do.
  const int fd = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT, 0644);
  // Numbers 0 to 2 are the standard streams, which are meant to stay open, so the check needs a
  // higher one.
  ASSERT_GE(fd, 3);
  // The shell looks up its own descriptors under /proc by the number written into the script, and
  // puts its findings into the working directory.
  const std::string script = "if [ -e /proc/$$/fd/" + std::to_string(fd) +
                             " ]; then echo open; else echo closed; fi > fd; [ -e /proc/$$/fd/2 ] && echo yes > err";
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
  // The child's working directory has no mysh in it, so the start works only if the name is
  // resolved against the caller's directory.
  auto p = start_process({"mysh", {"-c", "pwd > out"}, {}, dir / "elsewhere"});
  // Restored before the first assertion, since a failing one returns at once and would leave later
  // tests in a folder that is deleted.
  fs::current_path(old);
  ASSERT_TRUE(p) << p.error().text();
  ASSERT_TRUE(wait_for_process(*p));
  EXPECT_EQ(read_text(dir / "elsewhere" / "out"), (dir / "elsewhere").string() + "\n");
}

TEST(Process, DetachedStartRuns) {
  TempDir dir;
  // The detached child writes a file; nothing waits for it here but the
  // reaper thread, so poll the file (bounded).
  start_detached({"/bin/sh", {"-c", "echo ok > done.tmp && mv done.tmp done"}, {}, dir.path()});
  // The child writes under another name and renames, so once the file "done" exists its content is
  // complete.
  for (int i = 0; i < 10'000'000 && !fs::exists(dir / "done"); ++i) std::this_thread::yield();
  EXPECT_EQ(read_text(dir / "done"), "ok\n");
  start_detached({dir / "missing", {}, {}, {}});  // ignored
}

}  // namespace
}  // namespace ludorin::platform
