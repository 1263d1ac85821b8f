// Batch files run through cmd.exe, which would read "&", "|" or "%NAME%" in
// an argument as its own. The line built for cmd must hand every argument on
// as given, and a real script started with such arguments must run nothing
// else.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/process.h"
#include "platform/windows/wide_text.h"
#include "platform/windows_command_line.h"
#include "support/shown_args.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAwkward = {
    "plain",
    "",
    "zwei Wörter",
    "a&b",
    "&echo eingeschleust>eingeschleust.txt",
    "a|b",
    "<in>out",
    "(x)^y",
    "!LUDORIN_TEST_SECRET!",
    "C:\\Spiele\\Stern\\",
    "Grüße 😀",
    "x=1,y;z",
    "say \"hi\"",
};

// Runs cmd.exe with the line for `program` and returns what the program,
// started by cmd, received.
std::vector<std::string> through_cmd(const test::TempDir& dir, const std::vector<std::string>& args) {
  const fs::path out = dir / "shown";
  test::ScopedEnv target(test::kShowArgsOut, out.string().c_str());
  const std::string program = fs::path(test::show_args_program()).make_preferred().string();
  auto line = windows_batch_command_line(program, args);
  EXPECT_TRUE(line) << line.error().text();
  if (!line) return {};
  std::wstring wide = widen(*line);
  wchar_t system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION started{};
  const bool started_cmd = ::CreateProcessW(cmd.c_str(), wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                            dir.path().c_str(), &startup, &started);
  EXPECT_TRUE(started_cmd) << ::GetLastError();
  if (!started_cmd) return {};
  ::WaitForSingleObject(started.hProcess, INFINITE);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  auto shown = test::read_shown_args(out);
  return shown ? shown->args : std::vector<std::string>{"(nothing shown)"};
}

TEST(WindowsBatchProcess, CmdHandsEveryArgumentOnAsGiven) {
  test::TempDir dir;
  test::ScopedEnv variable("LUDORIN_TEST_SECRET", "verraten");
  std::vector<std::string> args = kAwkward;
  // cmd's own stage must keep these; a script reading them through "%1"
  // is then on its own (Wine's cmd even expands them a second time there).
  for (const char* percent : {"%LUDORIN_TEST_SECRET%", "%%", "100%", "%cd%"}) args.push_back(percent);
  EXPECT_EQ(through_cmd(dir, args), args);
  EXPECT_FALSE(fs::exists(dir / "eingeschleust.txt"));
}

// A script in a folder whose name cmd would misread too.
fs::path passing_script(const test::TempDir& dir) {
  const fs::path folder = dir / "100% Spaß & Spiel";
  fs::create_directory(folder);
  const fs::path script = folder / "start.bat";
  std::ofstream(script, std::ios::binary) << "@\"" << fs::path(test::show_args_program()).make_preferred().string()
                                          << "\" %*\r\n";
  return script;
}

TEST(WindowsBatchProcess, AScriptGetsItsArgumentsAndNothingElseRuns) {
  test::TempDir dir;
  auto shown = test::run_and_read_shown({passing_script(dir), kAwkward, {}, dir.path()}, dir / "shown");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->args, kAwkward);
  EXPECT_FALSE(fs::exists(dir / "eingeschleust.txt"));
}

TEST(WindowsBatchProcess, AMissingScriptIsAFailureToStart) {
  test::TempDir dir;
  auto missing = start_process({dir / "fehlt.bat", {}, {}, {}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("os error 2)"), std::string::npos) << missing.error().text();
}

TEST(WindowsBatchProcess, ALineBreakIsRefusedBeforeAnythingStarts) {
  test::TempDir dir;
  const fs::path out = dir / "shown";
  test::ScopedEnv target(test::kShowArgsOut, out.string().c_str());
  auto process = start_process({passing_script(dir), {"zwei\nZeilen"}, {}, {}});
  ASSERT_FALSE(process);
  EXPECT_EQ(process.error().text(), "argument 1 holds a line break, which a batch file cannot receive");
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace ludorin::platform
