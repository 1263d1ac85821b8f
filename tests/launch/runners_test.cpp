#include "launch/runners.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using platform::kThisOs;
using platform::Os;
using test::TempDir;
using test::write_text;

// Runs the test body in `dir` as the current directory.
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedCwd() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// A PATH value of these folders by this system's rules.
std::string path_of(std::initializer_list<fs::path> dirs) {
  std::string out;
  for (const fs::path& dir : dirs) {
    if (!out.empty()) out += platform::path_list_separator(kThisOs);
    out += dir.string();
  }
  return out;
}

struct SplitCase {
  Os os;
  const char* value;
  std::vector<std::string> dirs;
};

TEST(SplitSearchPath, EachSystemsRules) {
  const SplitCase cases[] = {
      {Os::Linux, "/usr/bin:/bin", {"/usr/bin", "/bin"}},
      {Os::Linux, "", {""}},
      {Os::Linux, ":", {"", ""}},
      {Os::Linux, "/a::/b:", {"/a", "", "/b", ""}},
      {Os::Linux, "/a;/b", {"/a;/b"}},
      {Os::Linux, "\"/a b\":/c", {"\"/a b\"", "/c"}},  // quotes are part of a Linux name
      {Os::Windows, "C:\\Windows;D:\\Spiele\\bin", {"C:\\Windows", "D:\\Spiele\\bin"}},
      {Os::Windows, "", {""}},
      {Os::Windows, ";", {"", ""}},
      {Os::Windows, "C:\\a;;C:\\b;", {"C:\\a", "", "C:\\b", ""}},
      {Os::Windows, "\"C:\\Program Files\\Wine\";C:\\x", {"C:\\Program Files\\Wine", "C:\\x"}},
      {Os::Windows, "\"C:\\a;b\";C:\\c", {"C:\\a;b", "C:\\c"}},
      {Os::Windows, "C:\\Pro\"gram Fi\"les", {"C:\\Program Files"}},
      {Os::Windows, "\"C:\\offen;C:\\x", {"C:\\offen;C:\\x"}},  // an unclosed quote runs to the end
      {Os::Windows, "\"\"", {""}},
      {Os::Windows, "\\\\nas\\tools;C:\\x", {"\\\\nas\\tools", "C:\\x"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string(platform::os_key(c.os)) + " PATH=" + c.value);
    EXPECT_EQ(split_search_path(c.value, c.os), c.dirs);
  }
}

TEST(FindOnPath, FirstRegularFileInPathOrderFoldersPassedOver) {
  TempDir dir;
  fs::create_directories(dir / "a" / "wine");  // a folder of that name
  write_text(dir / "b" / "wine", "");
  write_text(dir / "c" / "wine", "");
  const std::string path = path_of({dir / "a", dir / "b", dir / "c"});
  EXPECT_EQ(find_on_path("wine", path, kThisOs), dir / "b" / "wine");
  EXPECT_EQ(find_on_path("wine", path_of({dir / "c"}), kThisOs), dir / "c" / "wine");
  EXPECT_EQ(find_on_path("wine", path_of({dir / "a"}), kThisOs), std::nullopt);
  // No extension is added and execute permission is not asked for.
  EXPECT_EQ(find_on_path("win", path, kThisOs), std::nullopt);
  EXPECT_EQ(find_on_path("wine.exe", path, kThisOs), std::nullopt);
  EXPECT_EQ(find_on_path("wine", std::nullopt, kThisOs), std::nullopt);
}

// Windows' rules hold on either system as long as no folder name has a ";"
// or a quote, which temporary folders never do.
TEST(FindOnPath, WindowsRulesSplitAtSemicolonAndDropQuotes) {
  TempDir dir;
  fs::create_directories(dir / "leer");
  write_text(dir / "mit Leerzeichen" / "umu-run", "");
  const std::string quoted = "\"" + (dir / "mit Leerzeichen").string() + "\"";
  EXPECT_EQ(find_on_path("umu-run", (dir / "leer").string() + ";" + quoted, Os::Windows),
            dir / "mit Leerzeichen" / "umu-run");
  EXPECT_EQ(find_on_path("umu-run", (dir / "leer").string(), Os::Windows), std::nullopt);
}

TEST(FindOnPath, EmptyElementMeansTheCurrentDirectory) {
  TempDir dir;
  write_text(dir / "here" / "wine", "");
  fs::create_directories(dir / "empty");
  ScopedCwd cwd(dir / "here");
  const std::string empty = (dir / "empty").string();
  // Windows' rules also describe a Linux folder without ";" or quotes; the
  // reverse fails on a drive letter's ":".
  for (const Os os : {kThisOs, Os::Windows}) {
    const std::string sep(1, platform::path_list_separator(os));
    for (const std::string& path : {std::string(), sep, empty + sep, sep + empty, empty + sep + sep + empty}) {
      SCOPED_TRACE(std::string(platform::os_key(os)) + " PATH=" + path);
      auto found = find_on_path("wine", path, os);
      ASSERT_TRUE(found);
      EXPECT_EQ(*found, fs::path("wine"));
    }
    EXPECT_EQ(find_on_path("wine", empty, os), std::nullopt);
  }
}

TEST(FindRunners, BothLookedUp) {
  TempDir dir;
  write_text(dir / "one" / "umu-run", "");
  write_text(dir / "two" / "wine", "");
  EXPECT_EQ(find_runners(path_of({dir / "one", dir / "two"}), kThisOs),
            (RunnerAvailability{dir / "one" / "umu-run", dir / "two" / "wine"}));
  EXPECT_EQ(find_runners(path_of({dir / "two"}), kThisOs), (RunnerAvailability{std::nullopt, dir / "two" / "wine"}));
  EXPECT_EQ(find_runners(std::nullopt, kThisOs), RunnerAvailability{});
}

TEST(RunnerAvailability, ComputedOnceAndKept) {
  TempDir dir;
  const RunnerAvailability first = runner_availability();
  // A runner appearing later is not noticed until the program restarts.
  write_text(dir / "umu-run", "");
  write_text(dir / "wine", "");
  test::ScopedEnv path("PATH", dir.path().string().c_str());
  EXPECT_EQ(runner_availability(), first);
  EXPECT_EQ(&runner_availability(), &runner_availability());
}

}  // namespace
}  // namespace ludorin
