// A real program started with awkward arguments, an added environment and a
// working directory reports what it received. On Windows this is the test
// of the command-line quoting: the program splits the one text itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/process.h"
#include "support/shown_args.h"
#include "support/temp_dir.h"

namespace ludorin::platform {
namespace {

namespace fs = std::filesystem;

TEST(ProcessRoundTrip, EveryArgumentArrivesAsItWas) {
  ASSERT_TRUE(fs::is_regular_file(test::show_args_program())) << test::show_args_program();
  const std::vector<std::string> args = {
      "plain",
      "",                          // empty: must still be an argument
      "zwei Wörter",               // space
      "tab\there",
      "new\nline",
      "say \"hi\"",                // quotes inside
      "\"",                        // a quote alone
      "trailing\\",                // a backslash before the closing quote
      "C:\\Spiele\\Stern\\",       // a folder, as Windows writes it
      "two\\\\",                   // two at the end
      "\\\"",                      // backslash then quote
      "a\\\\\"b c",                // two backslashes then a quote
      "back\\slash",               // backslashes not before a quote stay single
      "\\\\server\\share\\ordner", // a share
      "Grüße 😀",
      "   ",
      "-x=1",
  };
  test::TempDir dir;
  auto shown = test::run_and_read_shown({test::show_args_program(), args, {}, {}}, dir / "shown");
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->args.size(), args.size());
  for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(shown->args[i], args[i]) << "argument " << i;
}

TEST(ProcessRoundTrip, AddedVariablesAndTheWorkingDirectoryArrive) {
  test::TempDir dir;
  const fs::path workdir = dir / "Arbeitsordner";
  fs::create_directory(workdir);
  test::ScopedEnv inherited("LUDORIN_TEST_INHERITED", "geerbt");
  test::ScopedEnv replaced("LUDORIN_TEST_REPLACED", "alt");
  const std::map<std::string, std::string> added = {
      {"LUDORIN_TEST_ADDED", "neu mit Ümlaut"},
      {"LUDORIN_TEST_REPLACED", "ersetzt"},
  };
  auto shown = test::run_and_read_shown({test::show_args_program(), {}, added, workdir}, dir / "shown");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(fs::equivalent(fs::path(shown->workdir), workdir)) << shown->workdir;
  const auto has = [&](const std::string& entry) {
    return std::count(shown->env.begin(), shown->env.end(), entry);
  };
  EXPECT_EQ(has("LUDORIN_TEST_INHERITED=geerbt"), 1);
  EXPECT_EQ(has("LUDORIN_TEST_ADDED=neu mit Ümlaut"), 1);
  EXPECT_EQ(has("LUDORIN_TEST_REPLACED=ersetzt"), 1);
  EXPECT_EQ(has("LUDORIN_TEST_REPLACED=alt"), 0);
}

}  // namespace
}  // namespace ludorin::platform
