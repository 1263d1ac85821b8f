/*
 * Starts real programs and checks what a caller learns when the start fails, when a process cannot
 * be waited for and when a wait is broken off. The last case holds a helper program on a named
 * event, so it is certain to be running while the wait is stopped.
 */
#include "platform/process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "support/shown_args.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;

TEST(WindowsProcess, FailuresToStartCarryTheSystemsText) {
  test::TempDir dir;
  auto missing = start_process({dir / "fehlt.exe", {}, {}, {}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("os error 2)"), std::string::npos) << missing.error().text();
  auto bad_workdir = start_process({test::show_args_program(), {}, {}, dir / "weg"});
  ASSERT_FALSE(bad_workdir);
  // Error 267 is the system's code for an invalid directory, which tells a bad working folder from
  // a missing program with its error 2.
  EXPECT_NE(bad_workdir.error().text().find("os error 267)"), std::string::npos) << bad_workdir.error().text();
}

TEST(WindowsProcess, OnlyAStartedProcessCanBeWaitedFor) {
  // The id belongs to the test itself and so surely names a running process; an id alone is still
  // not enough.
  EXPECT_FALSE(wait_for_process(Process(static_cast<int>(::GetCurrentProcessId()))));
}

// The program waits for an event the test sets.
TEST(WindowsProcess, StoppedWaitReturnsAndTheProgramRunsOn) {
  test::TempDir dir;
  test::ScopedEnv target(test::kShowArgsOut, (dir / "shown").string().c_str());
  // The process id keeps test runs at the same time from releasing each other's program.
  const std::string name = "ludorin-hold-" + std::to_string(::GetCurrentProcessId());
  const HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(release, nullptr);
  test::ScopedEnv hold("LUDORIN_SHOW_ARGS_HOLD", name.c_str());
  auto process = start_process({test::show_args_program(), {}, {}, {}});
  ASSERT_TRUE(process) << process.error().text();

  std::stop_source stop;
  // Written by the waiting thread and read after join(), so it needs no lock.
  std::optional<Result<std::optional<int>>> outcome;
  std::thread waiter([&] { outcome = wait_for_process(*process, stop.get_token()); });
  // The request may arrive before or during the wait; both must give an empty exit code.
  stop.request_stop();
  waiter.join();
  ASSERT_TRUE(*outcome) << (*outcome).error().text();
  EXPECT_EQ(**outcome, std::nullopt);
  EXPECT_EQ(::WaitForSingleObject(process->handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Asked to stop before the wait: it ends at once too.
  auto again = wait_for_process(*process, stop.get_token());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, std::nullopt);

  ::SetEvent(release);
  // A stopped wait leaves the process usable: a later one still gets its exit code, 7.
  EXPECT_EQ(wait_for_process(*process), 7);
  ::CloseHandle(release);
}

}  // namespace
}  // namespace ludorin::platform
