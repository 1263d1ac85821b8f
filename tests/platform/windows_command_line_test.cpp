// The command line cmd.exe gets for a batch file. Pure text rules, checked
// on every system; the Windows tests run real scripts with them.
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

namespace ludorin::platform {
namespace {

// The extension of the last path component decides, in upper or lower case. A folder called
// "Spiele.bat" does not count, and ". .", which consists of nothing but dots and spaces, is no
// batch file.
TEST(WindowsBatchFile, KnownByItsExtension) {
  const struct {
    const char* program;
    bool batch;
  } cases[] = {
      {"C:\\Spiele\\start.bat", true},
      {"C:\\Spiele\\START.CMD", true},
      {"start.Bat", true},
      {"C:\\Spiele\\start.bat. .", true},  // the system drops trailing dots and spaces
      {"C:\\Spiele\\start.exe", false},
      {"C:\\Spiele\\start.batch", false},
      {"C:\\Spiele.bat\\start.exe", false},
      {"bat", false},
      {". .", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_windows_batch_file(c.program), c.batch) << c.program;
}

TEST(WindowsBatchFile, EveryArgumentIsQuotedAgainstCmd) {
  // The quote before the script opens a pair around the whole command, which cmd removes again;
  // its partner is added in the comparison below. With /v:OFF an argument like !PATH! stays plain
  // text, and /e:ON enables the substring form used for percent signs.
  const std::string head = "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\Spiele\\start.bat\" ";
  const struct {
    std::string argument;
    std::string written;
  } cases[] = {
      {"plain", "plain"},
      {"C:\\Spiele\\-x.1/2", "C:\\Spiele\\-x.1/2"},  // harmless marks stay bare
      {"Grüße", "Grüße"},
      {"", "\"\""},
      {"zwei Wörter", "\"zwei Wörter\""},
      {"a&b", "\"a&b\""},
      {"a|b<c>d", "\"a|b<c>d\""},
      {"(x)^y", "\"(x)^y\""},
      {"!PATH!", "\"!PATH!\""},
      {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\\\"", "\"\\\\\"\"\""},        // backslash then quote: the backslash doubled
      {"trailing\\", "\"trailing\\\\\""},  // quoted, the closing backslash doubled
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& c : cases) {
    auto line = windows_batch_command_line("C:\\Spiele\\start.bat", {c.argument});
    ASSERT_TRUE(line) << c.argument;
    // Each percent sign is written as %%cd:~,% where the second part expands to nothing. So %PATH%
    // never forms a variable name and reaches the script as it was.
    EXPECT_EQ(*line, head + c.written + "\"") << c.argument;
  }
  auto several = windows_batch_command_line("C:\\100%\\start.bat", {"a", "b c"});
  ASSERT_TRUE(several);
  // The script's own path gets the same treatment of percent signs, and quotes are decided for
  // each argument separately: "a" stays bare, "b c" does not.
  EXPECT_EQ(*several, "cmd.exe /e:ON /v:OFF /d /c \"\"C:\\100%%cd:~,%\\start.bat\" a \"b c\"\"");
}

// Refused are line breaks in an argument, a quote in the script's path, and a script path that is
// empty or ends in a backslash.
TEST(WindowsBatchFile, RefusesWhatCannotBePassedSafely) {
  const struct {
    const char* script;
    std::vector<std::string> args;
  } cases[] = {
      {"C:\\start.bat", {"ok", "zwei\nZeilen"}},
      {"C:\\start.bat", {"zurück\r"}},
      {"C:\\\"x\".bat", {}},
      {"C:\\Spiele\\", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_FALSE(windows_batch_command_line(c.script, c.args)) << c.script;
  auto refused = windows_batch_command_line("C:\\start.bat", {"ok", "zwei\nZeilen"});
  ASSERT_FALSE(refused);
  // Arguments are counted from 1, so the second in the list is named as 2.
  EXPECT_EQ(refused.error().text(), "argument 2 holds a line break, which a batch file cannot receive");
}

}  // namespace
}  // namespace ludorin::platform
