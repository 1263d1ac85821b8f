// ludorin-tool list --problems: why an entry is missing from the library.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "core/config.h"
#include "install/installed_index.h"
#include "support/fake_clock.h"
#include "support/os_texts.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;

// Runs the list command on a library made of two folders: "spiele" holds installed versions,
// "projekte" holds projects. A test writes manifests below them and compares the report with exact
// texts. Neither folder exists until a test writes into it, so a test starts with an empty
// library.
class ListProblems : public ::testing::Test {
 protected:
  void SetUp() override { save_config(); }

  // Replaces the whole config.toml, so a test can call it again after SetUp() to add manual
  // entries while the two folders stay the same.
  void save_config(std::vector<ManualEntry> manual = {}) {
    Config config = default_config(data_dir());
    config.install_dir = dir_ / "spiele";
    config.library_dirs = {dir_ / "projekte"};
    config.manual_entries = std::move(manual);
    auto text = render_config(config);
    ASSERT_TRUE(text) << text.error().text();
    write_text(data_dir() / "config.toml", *text);
  }
  fs::path data_dir() const { return dir_ / "data" / "ludorin"; }
  test::ToolOutcome run(std::vector<std::string> args) {
    return test::run_tool_command(std::move(args), {data_dir(), &clock_});
  }
  // Expected paths have to be UTF-8 like the tool's output; on Windows path::string() would use
  // the narrow code page instead.
  std::string shown(const fs::path& path) const { return platform::utf8_text(path); }

  struct JsonProblem {
    std::string kind, path, message;
    // Lets a test compare whole lists, so an extra problem, a missing one or a different order
    // fails too.
    bool operator==(const JsonProblem&) const = default;
  };
  // list --problems --json, which must report something.
  std::vector<JsonProblem> json_problems() {
    const auto r = run({"list", "--problems", "--json"});
    EXPECT_EQ(r.status, 1);
    rapidjson::Document doc;
    doc.Parse(r.out.c_str());
    std::vector<JsonProblem> out;
    // GetArray() on anything but an array is an assertion in rapidjson, so output that did not
    // parse is reported as a failure here and gives an empty list.
    if (!doc.IsArray()) {
      ADD_FAILURE() << r.out;
      return out;
    }
    for (const auto& v : doc.GetArray())
      out.push_back({v["kind"].GetString(), v["path"].GetString(), v["message"].GetString()});
    return out;
  }

  TempDir dir_;
  test::FakeClock clock_;
};

TEST_F(ListProblems, NothingToReportExitsZero) {
  // A name alone makes a complete manifest: neither an id nor a launch target is required.
  write_text(dir_ / "projekte" / "gut" / "ludorin.toml", "name = 'Gut'\n");
  const auto r = run({"list", "--problems"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(run({"list", "--problems", "--json"}).out, "[]\n");
}

// One broken manifest at a time, with the reader's exact message.
TEST_F(ListProblems, EachBrokenManifestWithTheReadersMessage) {
  struct Case {
    const char* why;
    std::string text;
    std::string message;
  };
  // Lines and columns count from 1. A wrong value is reported where the value starts: in "args =
  // ['-v', 2]" the 2 stands in column 15. A missing key has no place of its own, so the header of
  // its table is named, and a missing top-level 'name' comes without a position. The unclosed
  // string in the first case is noticed at the line end, column 14, right after "name = 'Stern".
  // In the last case the byte C4 would need a continuation byte after it, but an 'r' follows.
  const std::vector<Case> cases = {
      {"syntax error", "name = 'Stern\nversion = '1'\n",
       "Error while parsing literal string: control characters other than TAB (U+0009) are explicitly prohibited "
       "(Zeile 1, Spalte 14)"},
      {"repeated key", "name = 'a'\nname = 'b'\n",
       "Error while parsing key-value pair: cannot redefine existing string 'name' (Zeile 2, Spalte 8)"},
      {"missing name", "version = '1.0'\n", "Schlüssel 'name' fehlt"},
      {"missing exe", "name = 'a'\n\n[launch.windows]\nargs = []\n",
       "Schlüssel 'launch.windows.exe' fehlt (Zeile 3, Spalte 1)"},
      // The target exists only through its sub-table, whose header counts.
      {"missing exe, implicit table", "name = 'a'\n[launch.linux.env]\nA = '1'\n",
       "Schlüssel 'launch.linux.exe' fehlt (Zeile 2, Spalte 1)"},
      {"missing server", "name = 'a'\n[update]\nmirror = 'x'\n",
       "Schlüssel 'update.server' fehlt (Zeile 2, Spalte 1)"},
      {"name a number", "name = 3\n", "Schlüssel 'name' muss ein Text sein (Zeile 1, Spalte 8)"},
      {"args a string", "name = 'a'\n[launch.linux]\nexe = 'x'\nargs = '-v'\n",
       "Schlüssel 'launch.linux.args' muss eine Liste von Texten sein (Zeile 4, Spalte 8)"},
      {"number inside args", "name = 'a'\n[launch.linux]\nexe = 'x'\nargs = ['-v', 2]\n",
       "Schlüssel 'launch.linux.args' muss eine Liste von Texten sein (Zeile 4, Spalte 15)"},
      {"number inside env", "name = 'a'\n[launch.linux]\nexe = 'x'\nenv = { A = 1 }\n",
       "Schlüssel 'launch.linux.env.A' muss ein Text sein (Zeile 4, Spalte 13)"},
      {"launch a string", "name = 'a'\nlaunch = 'x'\n", "Schlüssel 'launch' muss eine Tabelle sein (Zeile 2, Spalte 10)"},
      {"kind in capitals", "name = 'a'\nkind = 'Game'\n",
       "Schlüssel 'kind' muss \"game\" oder \"program\" sein (Zeile 2, Spalte 8)"},
      {"Latin-1 bytes", "name = '\xC4rger'\n", "die Datei ist kein gültiges UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const fs::path manifest = dir_ / "projekte" / "kaputt" / "ludorin.toml";
    // The same file is overwritten in each round, so the manifest of the case before is gone and
    // one problem is left to report.
    write_text(manifest, c.text);
    auto r = run({"list", "--problems"});
    EXPECT_EQ(r.status, 1);
    // Comparing the complete output also shows that a manifest yields one message and no follow-up
    // errors.
    EXPECT_EQ(r.out, shown(manifest) + ": " + c.message + "\n");
    // The window's list does not show the project either, and says nothing.
    r = run({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(ListProblems, InstalledManifestsToo) {
  write_text(dir_ / "spiele" / "stern" / "ludorin.toml", "name = 'Stern'\nkind = 'spiel'\n");
  // The install's working and backup folders are no installed versions.
  write_text(dir_ / "spiele" / "stern.old" / "ludorin.toml", "kaputt");
  const auto r = run({"list", "--problems"});
  EXPECT_EQ(r.status, 1);
  const fs::path stern = dir_ / "spiele" / "stern";
  // The folder has two faults and gets a line for each, the manifest first: 'spiel' is not an
  // allowed kind, and no index was written. The index error is the one for a missing folder, not
  // for a missing file. The unreadable manifest in stern.old adds no third line.
  EXPECT_EQ(r.out, shown(stern / "ludorin.toml") +
                       ": Schlüssel 'kind' muss \"game\" oder \"program\" sein (Zeile 2, Spalte 8)\n" +
                       shown(installed_index_path(stern)) +
                       ": Installationsindex nicht lesbar: " + test::missing_folder_text() + "\n");
}

// Two manifests with one id: the library keeps the first, and names the
// other here.
TEST_F(ListProblems, ManifestsWhoseIdIsTaken) {
  const fs::path installed = dir_ / "spiele" / "stern";
  write_text(installed / "ludorin.toml", "id = 'stern'\nname = 'Stern'\n");
  // With a valid index the installed version has no problem of its own, which leaves the taken id
  // as the single line expected below.
  ASSERT_TRUE(write_installed_index(installed, {"1", "linux", {}}));
  const fs::path project = dir_ / "projekte" / "stern-quelle" / "ludorin.toml";
  write_text(project, "name = 'Stern (Quelle)'\nid = 'stern'\n");
  const auto r = run({"list", "--problems"});
  EXPECT_EQ(r.status, 1);
  // The line starts with the manifest that lost, the project's; the installed one that keeps the
  // id is named in brackets.
  EXPECT_EQ(r.out, shown(project) + ": ID 'stern' ist schon vergeben (" + shown(installed / "ludorin.toml") + ")\n");
}

TEST_F(ListProblems, InstalledVersionsWithoutAReadableIndex) {
  const fs::path good = dir_ / "spiele" / "gut";
  write_text(good / "ludorin.toml", "name = 'Gut'\n");
  ASSERT_TRUE(write_installed_index(good, {"1", "linux", {}}));
  const fs::path broken = dir_ / "spiele" / "kaputt";
  // Well-formed JSON that is still no valid index. The expected message is taken from
  // parse_installed_index() itself, so the test checks that the reason is passed on, not how it is
  // worded.
  const std::string invalid = "{\"version\": 1}";
  write_text(broken / "ludorin.toml", "name = 'Kaputt'\n");
  write_text(installed_index_path(broken), invalid);
  // A file beside the versions is none.
  write_text(dir_ / "spiele" / "notiz.txt", "");
  EXPECT_EQ(json_problems(), (std::vector<JsonProblem>{
                                 {"index", shown(installed_index_path(broken)),
                                  "Installationsindex ungültig: " + parse_installed_index(invalid).error().text()}}));
}

TEST_F(ListProblems, HandAddedProgramsWhoseFileIsMissing) {
  write_text(dir_ / "bin" / "da.sh", "#!/bin/sh\n");
  const fs::path missing = dir_ / "bin" / "weg.exe";
  // Both entries are configured alike except that da.sh exists and weg.exe does not, so the report
  // must name the second alone. Its path is that of the missing program, not of config.toml.
  save_config({{"da", "Da", dir_ / "bin" / "da.sh", {}, false}, {"weg", "Weg", missing, {}, true}});
  EXPECT_EQ(json_problems(),
            (std::vector<JsonProblem>{
                {"manual", shown(missing), "Programmdatei des Eintrags „Weg“ fehlt: " + test::missing_file_text()}}));
  // The entry itself stays in the library, as in the window.
  EXPECT_NE(run({"list"}).out.find("Weg\tweg\t"), std::string::npos);
}

}  // namespace
}  // namespace ludorin
