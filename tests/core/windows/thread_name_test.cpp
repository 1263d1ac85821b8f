/*
 * Starts jobs on a TaskRunner, lets each read its own thread's description back from Windows and
 * hands the text through a promise to the test, which compares it with the name given to start().
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <future>
#include <string>

#include "core/task_runner.h"
#include "platform/windows/wide_text.h"

namespace ludorin {
namespace {

// Windows keeps the whole name, which debuggers and crash reports show.
TEST(TaskRunner, JobsRunOnThreadsOfTheirOwnName) {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto get_description = reinterpret_cast<GetDescription>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  ASSERT_NE(get_description, nullptr);
  TaskRunner runner;
  // The second name has 20 characters, more than the 15 that Linux keeps of a thread name.
  for (const std::string name : {"download-7", "ein-sehr-langer-name"}) {
    std::promise<std::string> seen;
    auto result = seen.get_future();
    runner.start(name, [&](std::stop_token) {
      PWSTR description = nullptr;
      std::string text;
      if (SUCCEEDED(get_description(::GetCurrentThread(), &description))) text = platform::narrow(description);
      ::LocalFree(description);
      seen.set_value(text);
    });
    EXPECT_EQ(result.get(), name);
  }
}

}  // namespace
}  // namespace ludorin
