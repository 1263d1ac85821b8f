/*
 * Checks how manifest text becomes a ProjectManifest and how a name becomes an id. Most tests
 * write one text to ludorin.toml in a fresh temporary folder and load it from there, so reading
 * from disk and parsing are exercised together. Accepted files are compared field by field, while
 * rejected ones need only fail with a non-empty error text. The slug table at the end calls the id
 * derivation directly, without a file.
 */
#include "library/manifest.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

using test::TempDir;
using test::write_text;

// Hands the Result back unopened, so the same helper serves texts that must load and texts that
// must fail.
Result<ProjectManifest> load_text(const TempDir& dir, std::string_view text) {
  const auto path = dir / "ludorin.toml";
  write_text(path, text);
  return load_manifest(path);
}

TEST(LoadManifest, NameAloneGivesTheDefaults) {
  TempDir dir;
  auto m = load_text(dir, "name = 'Foo Bar'\n");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->id, "foo-bar");
  EXPECT_EQ(m->name, "Foo Bar");
  EXPECT_EQ(m->kind, EntryKind::Game);
  EXPECT_EQ(m->version, "");
  EXPECT_EQ(m->description, "");
  // Equality with a default Launch covers the targets of both systems at once.
  EXPECT_EQ(m->launch, Launch{});
  EXPECT_FALSE(m->update);
}

TEST(LoadManifest, FullFile) {
  TempDir dir;
  // The two env tables use both TOML spellings, inline and under their own header; either must end
  // up as the same kind of map.
  auto m = load_text(dir, R"(
id = "stern"
name = "  Sternenfeld  "
version = "1.2.0"
kind = "program"
description = "Ein Spiel."
homepage = "https://example.invalid"   # unknown keys are ignored

[launch.windows]
exe = 'bin\stern.exe'
args = ["--fenster", "mit Leerzeichen"]
icon = "x.ico"
env = { B = "2", A = "1" }

[launch.linux]
exe = "bin/stern"
workdir = "."

[launch.linux.env]
SDL_VIDEODRIVER = "x11"

[update]
server = "https://updates.example.invalid/"
mirror = "ignored"
)");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->id, "stern");
  EXPECT_EQ(m->name, "  Sternenfeld  ");  // names are not trimmed
  EXPECT_EQ(m->version, "1.2.0");
  EXPECT_EQ(m->kind, EntryKind::Program);
  EXPECT_EQ(m->description, "Ein Spiel.");
  ASSERT_TRUE(m->launch.windows);
  // The exe is in single quotes, a TOML literal string, so \s is a backslash and a letter rather
  // than a bad escape.
  EXPECT_EQ(m->launch.windows->exe, std::filesystem::path("bin\\stern.exe"));
  EXPECT_EQ(m->launch.windows->args, (std::vector<std::string>{"--fenster", "mit Leerzeichen"}));
  // The file lists B before A; std::map orders by key, so the written order does not matter.
  EXPECT_EQ(m->launch.windows->env, (std::map<std::string, std::string>{{"A", "1"}, {"B", "2"}}));
  // An absent workdir stays unset, which differs from the "." of the Linux target below: that one
  // is kept as written.
  EXPECT_FALSE(m->launch.windows->workdir);
  ASSERT_TRUE(m->launch.linux);
  EXPECT_EQ(m->launch.linux->exe, std::filesystem::path("bin/stern"));
  EXPECT_EQ(m->launch.linux->workdir, std::filesystem::path("."));
  EXPECT_EQ(m->launch.linux->env, (std::map<std::string, std::string>{{"SDL_VIDEODRIVER", "x11"}}));
  ASSERT_TRUE(m->update);
  EXPECT_EQ(m->update->server, "https://updates.example.invalid/");
}

// An id is taken verbatim, spaces and capitals included, unless it is blank; then the slug of the
// name takes its place. A name without ASCII letters or digits gives an empty id, and the manifest
// still loads.
TEST(LoadManifest, IdDerivation) {
  const struct {
    const char* text;
    const char* id;
  } cases[] = {
      {"name = 'Foo'\nid = '   '\n", "foo"},
      {"name = 'Foo'\nid = ''\n", "foo"},
      // U+00A0 no-break space and U+3000 ideographic space are white space too.
      {"name = 'Foo'\nid = \"\\u00a0\\u3000\\t\"\n", "foo"},
      {"name = 'Foo'\nid = ' x '\n", " x "},
      {"name = 'Foo'\nid = 'Mein-Spiel'\n", "Mein-Spiel"},
      {"name = 'Ärger'\n", "rger"},
      {"name = '日本'\n", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto m = load_text(dir, c.text);
    ASSERT_TRUE(m) << c.text << ": " << m.error().text();
    EXPECT_EQ(m->id, c.id) << c.text;
  }
}

// Unknown keys are tolerated, but a known key of the wrong type rejects the whole file, even if
// the fault sits in the target of the other system.
TEST(LoadManifest, RejectedFiles) {
  const struct {
    const char* why;
    const char* text;
  } cases[] = {
      {"no name", "id = 'x'\n"},
      {"name not a string", "name = 3\n"},
      {"id not a string", "name = 'x'\nid = 1\n"},
      {"version not a string", "name = 'x'\nversion = 1.0\n"},
      {"description not a string", "name = 'x'\ndescription = ['a']\n"},
      {"kind with a capital", "name = 'x'\nkind = 'Game'\n"},
      {"unknown kind", "name = 'x'\nkind = 'tool'\n"},
      {"kind not a string", "name = 'x'\nkind = true\n"},
      {"syntax error", "name = 'x\n"},
      {"repeated key", "name = 'x'\nname = 'y'\n"},
      {"redefined table", "name = 'x'\n[update]\nserver = 'a'\n[update]\nserver = 'b'\n"},
      {"launch not a table", "name = 'x'\nlaunch = 'a'\n"},
      {"windows target without exe, linux fine",
       "name = 'x'\n[launch.windows]\nargs = []\n[launch.linux]\nexe = 'a'\n"},
      {"target not a table", "name = 'x'\n[launch]\nlinux = 'a'\n"},
      {"exe not a string", "name = 'x'\n[launch.linux]\nexe = 1\n"},
      {"args a string", "name = 'x'\n[launch.linux]\nexe = 'a'\nargs = '--x'\n"},
      {"args with a number", "name = 'x'\n[launch.linux]\nexe = 'a'\nargs = ['a', 1]\n"},
      {"env value a number", "name = 'x'\n[launch.linux]\nexe = 'a'\nenv = { A = 1 }\n"},
      {"env not a table", "name = 'x'\n[launch.linux]\nexe = 'a'\nenv = ['A=1']\n"},
      {"workdir not a string", "name = 'x'\n[launch.linux]\nexe = 'a'\nworkdir = false\n"},
      {"update without server", "name = 'x'\n[update]\nurl = 'a'\n"},
      {"server not a string", "name = 'x'\n[update]\nserver = 5\n"},
      {"update not a table", "name = 'x'\nupdate = 'a'\n"},
      {"Latin-1 bytes", "name = 'K\xe4se'\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto m = load_text(dir, c.text);
    EXPECT_FALSE(m) << c.why;
    // EXPECT_FALSE lets the test go on, so the error is asked for only when there is one.
    if (!m) {
      EXPECT_FALSE(m.error().text().empty()) << c.why;
    }
  }
}

TEST(LoadManifest, UnreadableFiles) {
  TempDir dir;
  EXPECT_FALSE(load_manifest(dir / "missing.toml"));
  // A folder of the right name exists but cannot be read as a file, and that must be an error too,
  // not an empty manifest.
  std::filesystem::create_directory(dir / "ludorin.toml");
  EXPECT_FALSE(load_manifest(dir / "ludorin.toml"));
}

// ASCII letters are lowered, digits stay, and each run of other bytes becomes one hyphen, with
// none at either end. "Größe 42!" goes to "gr", one hyphen for "öß", "e", one for the space, then
// "42"; the "!" at the end leaves nothing.
TEST(Slugify, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"Sternenfeld II: Rückkehr", "sternenfeld-ii-r-ckkehr"},
      {"  Mein Tool  ", "mein-tool"},
      {"Foo Bar", "foo-bar"},
      {"ÄÖÜß", ""},
      {"", ""},
      {"---", ""},
      {"a--b", "a-b"},
      {"Größe 42!", "gr-e-42"},
      {"ABCxyz019", "abcxyz019"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(slugify(in), out) << in;
}

}  // namespace
}  // namespace ludorin
