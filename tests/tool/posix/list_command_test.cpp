// ludorin-tool list, run as the built program with its own data directory.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "core/config.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;

// Runs the built ludorin-tool as a child process on a small library and checks what its list
// command prints as plain lines and as JSON. SetUp lays out manifests, a fake wine and the
// settings in a temporary folder before each test. The tests then call run(), which points the
// tool at that folder through environment variables and returns its standard output. Tests that
// need another state remove or add files between SetUp and the next run.
class ListCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be the ludorin folder below the XDG_DATA_HOME that run() passes, or the tool would not
    // find the config.toml written here.
    data_ = dir_ / "xdg" / "ludorin";
    write_text(dir_ / "projekte" / "alpha" / "ludorin.toml",
               "name = 'Alpha'\nversion = '1.0'\n[launch.linux]\nexe = 'alpha'\n");
    // C++ turns \t into a real tab inside the name. The plain listing shows it as a space, so that
    // a line keeps its five fields, while JSON keeps the tab.
    write_text(dir_ / "projekte" / "fenster" / "ludorin.toml",
               "id = 'fenster'\nname = 'Fenster\tSpiel'\nkind = 'game'\n[launch.windows]\nexe = 'f.exe'\n");
    // With no id given, the id comes from the name, not the folder: "Ärger ohne Start" becomes
    // rger-ohne-start, the Ä dropped. With no launch section the entry is listed as unavailable.
    write_text(dir_ / "projekte" / "leer" / "ludorin.toml", "name = 'Ärger ohne Start'\nkind = 'program'\n");
    write_text(dir_ / "spiele" / "stern" / "ludorin.toml",
               "id = 'stern'\nname = 'beta Stern'\nversion = '2.1'\n[launch.windows]\nexe = 's.exe'\n");
    // An empty file of this name is enough for the status Wine, because the listing does not run
    // it.
    write_text(dir_ / "bin" / "wine", "");

    Config config = default_config(data_);
    config.install_dir = dir_ / "spiele";
    config.library_dirs = {dir_ / "projekte"};
    config.manual_entries = {{"werkzeug", "Werkzeug", dir_ / "tools" / "run.sh", {"-v"}, false}};
    auto text = render_config(config);
    ASSERT_TRUE(text);
    write_text(data_ / "config.toml", *text);
  }

  // Runs the tool with this test's HOME, data folder and PATH; standard
  // output goes to a file.
  std::string run(std::vector<std::string> args) {
    const fs::path out = dir_ / "out.txt";
    // The shell takes the first argument after the script as $0, here the tool, and the rest as
    // "$@", so arguments need no quoting. exec replaces the shell, so the exit status waited for
    // is the tool's own.
    std::vector<std::string> sh_args = {"-c", "exec \"$0\" \"$@\" > \"$OUT\"", LUDORIN_BINARY_DIR "/ludorin-tool"};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    // PATH holds only the test's bin folder, so a Wine or umu-run installed on the machine cannot
    // change the expected status.
    auto p = platform::start_process({"/bin/sh",
                                      sh_args,
                                      {{"HOME", (dir_ / "home").string()},
                                       {"XDG_DATA_HOME", (dir_ / "xdg").string()},
                                       {"PATH", (dir_ / "bin").string()},
                                       {"OUT", out.string()}},
                                      {}});
    // ASSERT_TRUE cannot be used in a function that returns a value, hence the separate return
    // when the start failed.
    EXPECT_TRUE(p) << p.error().text();
    if (!p) return {};
    auto status = platform::wait_for_process(*p);
    EXPECT_TRUE(status && *status == 0);
    return read_text(out);
  }

  TempDir dir_;
  fs::path data_;
};

TEST_F(ListCommand, PlainLinesInLibraryOrder) {
  EXPECT_EQ(run({"list"}),
            "Alpha\talpha\t1.0\tProjektordner\tNativ\n"
            "beta Stern\tstern\t2.1\tVom Ludorin installiert\tWine\n"
            "Fenster Spiel\tfenster\t\tProjektordner\tWine\n"
            "Werkzeug\twerkzeug\t\tManuell hinzugefügt\tNativ\n"
            "Ärger ohne Start\trger-ohne-start\t\tProjektordner\tNicht verfügbar\n");
  // Reading the library writes nothing into the data directory.
  std::vector<fs::path> files;
  // The iterator also yields folders, so even an empty new folder would fail the comparison.
  for (const auto& e : fs::recursive_directory_iterator(data_)) files.push_back(e.path());
  EXPECT_EQ(files, std::vector<fs::path>{data_ / "config.toml"});
}

TEST_F(ListCommand, Json) {
  const std::string text = run({"list", "--json"});
  rapidjson::Document doc;
  doc.Parse(text.c_str());
  ASSERT_FALSE(doc.HasParseError()) << text;
  ASSERT_TRUE(doc.IsArray());
  // Stops the test here on a wrong count, since rows[0] to rows[4] are read below without a check.
  ASSERT_EQ(doc.Size(), 5u);
  struct Row {
    std::string id, name, version, kind, source, status, dir;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (const auto& v : doc.GetArray()) {
    // With exactly seven members an added key fails too, not just a missing one.
    ASSERT_EQ(v.MemberCount(), 7u);
    rows.push_back({v["id"].GetString(), v["name"].GetString(), v["version"].GetString(), v["kind"].GetString(),
                    v["source"].GetString(), v["status"].GetString(), v["dir"].GetString()});
  }
  const std::string p = (dir_ / "projekte").string();
  EXPECT_EQ(rows[0], (Row{"alpha", "Alpha", "1.0", "game", "project", "Native", p + "/alpha"}));
  EXPECT_EQ(rows[1], (Row{"stern", "beta Stern", "2.1", "game", "installed", "Wine", (dir_ / "spiele" / "stern").string()}));
  EXPECT_EQ(rows[2], (Row{"fenster", "Fenster\tSpiel", "", "game", "project", "Wine", p + "/fenster"}));
  // The folder of a manual entry is the one that holds its program: tools/run.sh gives tools.
  EXPECT_EQ(rows[3], (Row{"werkzeug", "Werkzeug", "", "program", "manual", "Native", (dir_ / "tools").string()}));
  EXPECT_EQ(rows[4], (Row{"rger-ohne-start", "Ärger ohne Start", "", "program", "project", "Unavailable", p + "/leer"}));
  EXPECT_EQ(text.back(), '\n');
}

TEST_F(ListCommand, RunnerStatusFollowsPathAndSettings) {
  fs::remove(dir_ / "bin" / "wine");
  auto lines = run({"list"});
  EXPECT_NE(lines.find("beta Stern\tstern\t2.1\tVom Ludorin installiert\tProton/Wine fehlt\n"), std::string::npos)
      << lines;
  // wine is still gone, so the status Proton can only come from this file.
  write_text(dir_ / "bin" / "umu-run", "");
  lines = run({"list", "--json"});
  EXPECT_NE(lines.find("\"status\":\"Proton\""), std::string::npos) << lines;
}

TEST_F(ListCommand, EmptyLibraryWithoutSettings) {
  // The settings name the library folders, so without them the manifests on disk go unlisted. JSON
  // output is still a valid, empty array.
  fs::remove(data_ / "config.toml");
  EXPECT_EQ(run({"list"}), "");
  EXPECT_EQ(run({"list", "--json"}), "[]\n");
}

}  // namespace
}  // namespace ludorin
