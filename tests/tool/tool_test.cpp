/*
 * Runs tool commands against the fixture's folder and checks exit status, output and the files
 * left on disk. The publish tests read the manifest and catalog back with the program's own
 * parsers, and count or compare the stored objects to show what was written. Failure tests also
 * look for files that must not exist, because publish is expected to check its input before its
 * first write and to store objects before the manifest. The CatalogExtras test calls its parser
 * directly, without running the tool.
 */
#include "tool/tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "core/read_file.h"
#include "platform/system.h"
#include "server/catalog.h"
#include "server/release.h"
#include "server/sha256.h"
#include "server/verified_release.h"
#include "support/fake_clock.h"
#include "support/os_texts.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "tool/catalog_extras.h"
#include "tool/tool_fixture.h"

namespace ludorin {
namespace {

using test::ToolTest;

TEST_F(ToolTest, SignWritesASignatureTheProgramAccepts) {
  const auto manifest = dir_ / "latest.json";
  test::write_text(manifest, "beliebige Bytes\n");
  auto signed_ = run_tool({"sign", "--secret", secret(), manifest.string()});
  ASSERT_EQ(signed_.status, 0) << signed_.err;
  const std::string sig = test::read_text(manifest.string() + ".sig");
  // 128 characters of signature and a closing line break; the check below takes the text with that
  // break still on it.
  ASSERT_EQ(sig.size(), 129u);
  EXPECT_EQ(sig.back(), '\n');
  EXPECT_TRUE(verify_release_signature("beliebige Bytes\n", sig, {public_key_}));
  // Lacks only the final line break of the signed bytes, which is enough to fail: the signature
  // covers the file byte for byte.
  EXPECT_FALSE(verify_release_signature("beliebige Bytes", sig, {public_key_}));
}

TEST_F(ToolTest, PublishStoresObjectsManifestAndCatalog) {
  auto p = publish(both_builds());
  ASSERT_EQ(p.status, 0) << p.err;

  const auto manifest = read_file(dir_ / "srv" / "demo" / "latest.json");
  ASSERT_TRUE(manifest);
  auto release = parse_release(*manifest);
  ASSERT_TRUE(release) << release.error().text();
  const PlatformBuild& lin = release->platforms.at("linux");
  // publish was given ./bin//spiel; the manifest holds the tidied path, in the same form as the
  // file list, so that the program can be found in it.
  EXPECT_EQ(lin.exe, "bin/spiel");
  ASSERT_EQ(lin.files.size(), 3u);
  // The positions rely on the list being in path order: bin/spiel, daten/a.dat, daten/b.dat.
  EXPECT_EQ(lin.files[0].path, "bin/spiel");
  EXPECT_EQ(lin.files[1].sha256, sha256_hex("gleich"));
  EXPECT_EQ(lin.files[1].sha256, lin.files[2].sha256);
  EXPECT_EQ(release->platforms.at("windows").args, (std::vector<std::string>{"--voll", "-x"}));
  // An exact match is possible because the tool runs on the fixture's FakeClock instead of the
  // system's.
  EXPECT_EQ(release->published_at, clock_.unix_seconds());
  // An object's file name is the SHA-256 of its content, so hashing each stored file again must
  // give back its own name.
  for (const auto& [platform, build] : release->platforms)
    for (const auto& f : build.files)
      EXPECT_EQ(sha256_file(dir_ / "srv" / "demo" / "objects" / f.sha256)->sha256, f.sha256);
  // Three contents, stored once each; no temporary files left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "srv" / "demo" / "objects"), {}), 3);
  // The objects folder, the manifest and its signature make three; a leftover temporary file would
  // make it four.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "srv" / "demo"), {}), 3);

  auto verified = fetch_verified_release(parse_server_address(srv()), "demo", {public_key_});
  ASSERT_TRUE(verified) << verified.error().text();

  auto catalog = parse_catalog(test::read_text(dir_ / "srv" / "catalog.json"));
  ASSERT_TRUE(catalog) << catalog.error().text();
  EXPECT_EQ(catalog->games,
            (std::vector<CatalogEntry>{{"demo", "Demo", "1", EntryKind::Game, "", {"linux", "windows"}}}));
}

TEST_F(ToolTest, PublishReplacesTheEntryAndKeepsOthers) {
  ASSERT_EQ(publish(both_builds(), "erstes").status, 0);
  ASSERT_EQ(publish(both_builds(), "demo").status, 0);
  auto again = publish({"--build", "linux=" + (dir_ / "lin").string(), "--exe", "linux=bin/spiel", "--kind",
                        "program", "--description", "Neu"},
                       "erstes");
  ASSERT_EQ(again.status, 0) << again.err;
  auto catalog = parse_catalog(test::read_text(dir_ / "srv" / "catalog.json"));
  ASSERT_TRUE(catalog);
  ASSERT_EQ(catalog->games.size(), 2u);
  // The new entry takes the old one's place at the front instead of moving to the end, and its
  // platforms are those of the latest publish alone: windows is gone.
  EXPECT_EQ(catalog->games[0], (CatalogEntry{"erstes", "Demo", "1", EntryKind::Program, "Neu", {"linux"}}));
  EXPECT_EQ(catalog->games[1].id, "demo");
}

// A republished build is only read: objects already stored are not written
// again. A file changed without changing its size still gets its new object.
TEST_F(ToolTest, RepublishWritesOnlyWhatChanged) {
  namespace fs = std::filesystem;
  const fs::path objects = dir_ / "srv" / "demo" / "objects";
  // Maps each object's name to its last write time, so comparing two of these maps shows a new
  // object as well as one that was written again.
  auto stored = [&] {
    std::map<std::string, fs::file_time_type> times;
    for (const auto& item : fs::directory_iterator(objects))
      times[item.path().filename().string()] = item.last_write_time();
    return times;
  };
  ASSERT_EQ(publish(both_builds()).status, 0);
  const auto first = stored();
  ASSERT_EQ(publish(both_builds()).status, 0);
  EXPECT_EQ(stored(), first);

  test::write_text(dir_ / "lin" / "daten" / "a.dat", "anders");  // as long as "gleich"
  auto p = publish(both_builds());
  ASSERT_EQ(p.status, 0) << p.err;
  auto release = parse_release(test::read_text(dir_ / "srv" / "demo" / "latest.json"));
  ASSERT_TRUE(release);
  const auto& files = release->platforms.at("linux").files;
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1], (FileEntry{"daten/a.dat", 6, sha256_hex("anders")}));
  EXPECT_EQ(files[2], (FileEntry{"daten/b.dat", 6, sha256_hex("gleich")}));
  EXPECT_EQ(test::read_text(objects / sha256_hex("anders")), "anders");
  EXPECT_EQ(stored().size(), first.size() + 1);
}

// A file of 4 MiB or more is also stored as chunks that make it up; a
// change inside it adds only the chunks around the change.
TEST_F(ToolTest, PublishCutsLargeFilesIntoChunkObjects) {
  namespace fs = std::filesystem;
  const fs::path objects = dir_ / "srv" / "demo" / "objects";
  // A fixed seed gives the same bytes on every run, and so the same chunk borders; the counts
  // below depend on that.
  std::mt19937_64 random(7);
  std::string big(6 << 20, '\0');
  for (char& c : big) c = static_cast<char>(random());
  test::write_text(dir_ / "lin" / "daten" / "gross.pak", big);
  auto chunks_of = [&]() -> std::vector<Chunk> {
    auto release = parse_release(test::read_text(dir_ / "srv" / "demo" / "latest.json"));
    EXPECT_TRUE(release);
    // A gtest ASSERT returns void and cannot be used in a lambda that returns a list. The empty
    // list makes the caller's ASSERT_GE stop the test instead.
    if (!release) return {};
    EXPECT_EQ(release->chunking, default_chunk_params());
    for (const FileEntry& file : release->platforms.at("linux").files) {
      if (file.path != "daten/gross.pak") {
        EXPECT_TRUE(file.chunks.empty()) << file.path;
      }
    }
    // Index 3 is daten/gross.pak, which comes after bin/spiel, daten/a.dat and daten/b.dat.
    return release->platforms.at("linux").files.at(3).chunks;
  };
  auto count = [&] { return std::distance(fs::directory_iterator(objects), {}); };

  auto p = publish(both_builds());
  ASSERT_EQ(p.status, 0) << p.err;
  const std::vector<Chunk> first = chunks_of();
  ASSERT_GE(first.size(), 2u);
  std::string joined;
  for (const Chunk& chunk : first) {
    const std::string bytes = test::read_text(objects / chunk.sha256);
    EXPECT_EQ(sha256_hex(bytes), chunk.sha256);
    EXPECT_EQ(bytes.size(), chunk.size);
    joined += bytes;
  }
  // Not EXPECT_EQ, which would print two strings of 6 MiB when they differ.
  EXPECT_TRUE(joined == big);
  const auto stored = count();
  // Four whole files with different content (linux-programm, gleich, MZ and the large one) plus
  // one object per chunk.
  EXPECT_EQ(stored, 4 + static_cast<long>(first.size()));

  ASSERT_EQ(publish(both_builds()).status, 0);
  EXPECT_EQ(chunks_of(), first);
  EXPECT_EQ(count(), stored);

  // Flips the lowest bit of the byte at offset 3,145,728, the middle of the file, and leaves the
  // size alone.
  big[3 << 20] ^= 1;
  test::write_text(dir_ / "lin" / "daten" / "gross.pak", big);
  ASSERT_EQ(publish(both_builds()).status, 0);
  const std::vector<Chunk> changed = chunks_of();
  // With this data the flipped bit moves no chunk border, so both lists can be compared position
  // by position.
  ASSERT_EQ(changed.size(), first.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) differing += changed[i] != first[i];
  EXPECT_EQ(differing, 1u);
  // publish does not remove the objects of the earlier release, so the new ones add to the old
  // count.
  EXPECT_EQ(count(), stored + 2);  // the whole file and one chunk
}

TEST_F(ToolTest, PublishRefusesBadInputBeforeWritingAnything) {
  test::write_text(dir_ / "reserved" / "ludorin.toml", "");
  test::write_text(dir_ / "reserved2" / ".ludorin" / "files.json", "");
  test::write_text(dir_ / "reserved2" / "run", "");
  // A file or folder in place of what the install writes, in any case.
  test::write_text(dir_ / "reserved3" / ".ludorin", "");
  test::write_text(dir_ / "reserved4" / "Ludorin.TOML", "");
  test::write_text(dir_ / "reserved5" / "ludorin.toml" / "x", "");
  const std::string lin = "linux=" + (dir_ / "lin").string();
  // Each message shows which check refused the input. ../lin/bin/spiel leads to a file that exists
  // but is written as a way out of the build folder, so it is unsafe; bin is a folder, so it is no
  // file of the build; Linux with a capital is an unknown platform, as names are not folded to
  // lower case.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--build", lin, "--exe", "linux=fehlt"}, "Programm fehlt ist keine Datei des Builds linux"},
      {{"--build", lin, "--exe", "linux=../lin/bin/spiel"}, "Unsicherer Pfad im Release: ../lin/bin/spiel"},
      {{"--build", "linux=" + (dir_ / "reserved").string(), "--exe", "linux=ludorin.toml"},
       "Build-Datei ludorin.toml (linux) ist reserviert: die Installation schreibt sie"},
      {{"--build", "linux=" + (dir_ / "reserved2").string(), "--exe", "linux=run"},
       "Build-Datei .ludorin/files.json (linux) ist reserviert: die Installation schreibt sie"},
      {{"--build", "linux=" + (dir_ / "reserved3").string(), "--exe", "linux=.ludorin"},
       "Build-Datei .ludorin (linux) ist reserviert: die Installation schreibt sie"},
      {{"--build", "linux=" + (dir_ / "reserved4").string(), "--exe", "linux=Ludorin.TOML"},
       "Build-Datei Ludorin.TOML (linux) ist reserviert: die Installation schreibt sie"},
      {{"--build", "linux=" + (dir_ / "reserved5").string(), "--exe", "linux=ludorin.toml/x"},
       "Build-Datei ludorin.toml/x (linux) ist reserviert: die Installation schreibt sie"},
      {{"--build", lin, "--exe", "windows=x"}, "Programm für windows ohne Build"},
      {{"--build", lin, "--build", lin, "--exe", "linux=bin/spiel"}, "Build für linux doppelt angegeben"},
      {{"--build", lin, "--exe", "linux=bin/spiel", "--kind", "demo"},
       "Unbekannte Art demo (erwartet: game oder program)"},
      {{"--build", "linux", "--exe", "linux=bin/spiel"}, "Ungültige Angabe linux (erwartet: PLATTFORM=WERT)"},
      {{"--build", lin, "--exe", "linux=bin"}, "Programm bin ist keine Datei des Builds linux"},
      {{"--build", lin, "--exe", "linux=/bin/sh"}, "Programm /bin/sh ist keine Datei des Builds linux"},
      {{"--build", "Linux=" + (dir_ / "lin").string(), "--exe", "Linux=bin/spiel"},
       "Unbekannte Plattform Linux (erwartet: windows oder linux; --allow-platform erlaubt andere)"},
      {{"--build", "mac=" + (dir_ / "lin").string(), "--exe", "mac=bin/spiel"},
       "Unbekannte Plattform mac (erwartet: windows oder linux; --allow-platform erlaubt andere)"},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(expected);
    auto p = publish(args);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "Fehler: " + expected + "\n");
  }
  // An id becomes a folder name below the server, so the parent folder, a separator, a drive
  // prefix and an empty name are refused like unsafe file paths.
  for (const std::string id : {"..", "a/b", "C:x", ""}) {
    auto p = publish({"--build", lin, "--exe", "linux=bin/spiel"}, id);
    EXPECT_EQ(p.err, "Fehler: Unsicherer Pfad im Release: " + id + "\n");
  }
  // All cases share one server folder, so one look at the end covers them: each was refused before
  // that folder was made.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "srv"));
}

TEST_F(ToolTest, PublishKeepsACatalogItCannotRead) {
  // Well-formed JSON with a number where the id text belongs: it parses as JSON but not as a
  // catalog.
  test::write_text(dir_ / "srv" / "catalog.json", "{\"games\": [{\"id\": 1}]}");
  auto p = publish(both_builds());
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err.rfind("Fehler: " + (dir_ / "srv" / "catalog.json").string() + " ist ungültig: invalid type", 0), 0u)
      << p.err;
  EXPECT_EQ(test::read_text(dir_ / "srv" / "catalog.json"), "{\"games\": [{\"id\": 1}]}");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "srv" / "demo"));  // checked before anything was written
}

TEST_F(ToolTest, VerifyReportsTheReleaseOrTheErrorChain) {
  ASSERT_EQ(publish(both_builds()).status, 0);
  auto ok = run_tool({"verify", "--server", srv(), "--id", "demo", "--key", public_key_});
  ASSERT_EQ(ok.status, 0) << ok.err;
  // The Linux build holds "spiel" and two copies of "gleich"; the Windows
  // build one file of 2 bytes.
  const bool windows = platform::kThisOs == platform::Os::Windows;
  // 20 B is 14 for linux-programm and 6 for gleich: daten/a.dat and daten/b.dat share one object,
  // which is counted once. So the three files of the build show up as 2 Dateien.
  EXPECT_EQ(ok.out, std::string("Signatur gültig\nName: Demo\nVersion: 1\nBuilds: linux, windows\n") +
                        (windows ? "Build für dieses System: windows\nNoch zu laden: 2 B (1 Datei)\n"
                                 : "Build für dieses System: linux\nNoch zu laden: 20 B (2 Dateien)\n"));

  // The server is a plain folder here, so an unknown id surfaces as a file error, whose system
  // text differs by platform and comes from missing_folder_text.
  auto missing = run_tool({"verify", "--server", srv(), "--id", "nichts", "--key", public_key_});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Fehler: " + (dir_ / "srv" / "nichts" / "latest.json").string() +
                             " nicht lesbar: " + test::missing_folder_text() + "\n");

  // Without --key the saved settings count; the test home has none.
  auto no_keys = run_tool({"verify", "--server", srv(), "--id", "demo"});
  EXPECT_EQ(no_keys.err, "Fehler: Kein vertrauenswürdiger Schlüssel eingetragen (Einstellungen > Sicherheit)\n");
}

// Everything publish writes is read back as UTF-8 JSON; a single bad byte
// would make the catalog unreadable for every client and every later
// publish.
TEST_F(ToolTest, PublishRefusesTextThatIsNotUtf8) {
  const std::string lin = "linux=" + (dir_ / "lin").string();
  // The message quotes just the offending part, with U+FFFD for the bad sequence: in the --build
  // case the platform before the equals sign, for --exe and --args the value behind it. In the
  // literals a hex escape ends at the first character that is no hex digit, so \xfex is the byte
  // FE followed by x.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      // An encoded surrogate and an overlong form count as one bad sequence.
      {{"--build", lin, "--exe", "linux=bin/spiel", "--description", "\xed\xa0\x80"},
       "Kein gültiger UTF-8-Text in --description: \uFFFD"},
      {{"--build", lin, "--exe", "linux=bin/spiel", "--notes", "\xc0\xaf"},
       "Kein gültiger UTF-8-Text in --notes: \uFFFD"},
      {{"--build", "lin\xfex=" + (dir_ / "lin").string(), "--exe", "lin\xfex=bin/spiel"},
       "Kein gültiger UTF-8-Text in --build: lin\uFFFDx"},
      {{"--build", lin, "--exe", "linux=bin/sp\x80iel"}, "Kein gültiger UTF-8-Text in --exe: bin/sp\uFFFDiel"},
      {{"--build", lin, "--exe", "linux=bin/spiel", "--args", "linux=--\xff"},
       "Kein gültiger UTF-8-Text in --args: --\uFFFD"},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(expected);
    auto p = publish(args);
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "Fehler: " + expected + "\n");
  }
  auto id = publish({"--build", lin, "--exe", "linux=bin/spiel"}, "d\xe4mo");
  EXPECT_EQ(id.err, "Fehler: Kein gültiger UTF-8-Text in --id: d\uFFFDmo\n");
  // Name and version are both bad here, and the name is the one reported; the next call has a good
  // name so that the version's turn comes.
  auto name = run_tool({"publish", "--secret", secret(), "--server", srv(), "--id", "demo", "--name", "Sp\xffiel",
                        "--version", "1\xc3", "--build", lin, "--exe", "linux=bin/spiel"});
  EXPECT_EQ(name.err, "Fehler: Kein gültiger UTF-8-Text in --name: Sp\uFFFDiel\n");
  auto version = run_tool({"publish", "--secret", secret(), "--server", srv(), "--id", "demo", "--name", "Spiel",
                           "--version", "1\xc3", "--build", lin, "--exe", "linux=bin/spiel"});
  EXPECT_EQ(version.err, "Fehler: Kein gültiger UTF-8-Text in --version: 1\uFFFD\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "srv"));
}

// Members the program does not read survive a publish, at the top and in
// every entry, including the one that is replaced.
TEST_F(ToolTest, PublishKeepsCatalogKeysItDoesNotKnow) {
  const std::string hand_written = R"({
  "titel": "Meine Spiele",
  "games": [
    {"id": "alt", "name": "Alt", "version": "0.9", "homepage": "https://example.org/{alt}",
     "bewertung": 4.50, "tags": ["a", {"b": [1, 2, "]}\""]}]},
    {"id": "demo", "name": "Alt-Demo", "version": "0", "\u0068inweis": "vorher", "leer": {}, "nichts": null}
  ],
  "kontakt": {"mail": "x@example.org", "escape": "\"}\\"}
})";
  test::write_text(dir_ / "srv" / "catalog.json", hand_written);
  auto p = publish(both_builds());
  ASSERT_EQ(p.status, 0) << p.err;

  const std::string written = test::read_text(dir_ / "srv" / "catalog.json");
  auto catalog = parse_catalog(written);
  ASSERT_TRUE(catalog) << catalog.error().text() << "\n" << written;
  ASSERT_EQ(catalog->games.size(), 2u);
  EXPECT_EQ(catalog->games[0], (CatalogEntry{"alt", "Alt", "0.9", EntryKind::Game, "", {}}));
  EXPECT_EQ(catalog->games[1], (CatalogEntry{"demo", "Demo", "1", EntryKind::Game, "", {"linux", "windows"}}));
  const tool::CatalogExtras expected{
      {{"titel", R"("Meine Spiele")"}, {"kontakt", R"({"mail": "x@example.org", "escape": "\"}\\"})"}},
      {{{"homepage", R"("https://example.org/{alt}")"},
        {"bewertung", "4.50"},
        {"tags", R"(["a", {"b": [1, 2, "]}\""]}])"}},
       {{"hinweis", R"("vorher")"}, {"leer", "{}"}, {"nichts", "null"}}}};
  EXPECT_EQ(tool::catalog_extras(written), expected) << written;

  // A second publish keeps them again, unchanged.
  ASSERT_EQ(publish(both_builds()).status, 0);
  EXPECT_EQ(tool::catalog_extras(test::read_text(dir_ / "srv" / "catalog.json")), expected);
}

TEST(CatalogExtras, TakesTheRawTextOfEveryUnknownMember) {
  using tool::CatalogExtras;
  // Members at the top come first, then one list per game, empty for a game with no unknown
  // members: {{}, {{}}} is one game without extras, {} a catalog with no games and no extras.
  // Blanks around a value are dropped, -1.5e3 is not rewritten as another number, and a key given
  // twice stays twice, in order.
  const std::pair<std::string, CatalogExtras> cases[] = {
      {R"({"games":[]})", {}},
      {R"({"games":[{"id":"a","name":"A","version":"1"}]})", {{}, {{}}}},
      {"{ \"a\" :\t-1.5e3 ,\n\"games\" : [ ] , \"b\":true}", {{{"a", "-1.5e3"}, {"b", "true"}}, {}}},
      {R"({"games":[{"x":[[[]]],"id":"a","name":"A","version":"1","y":"\\"},{"id":"b","name":"B","version":"2"}]})",
       {{}, {{{"x", "[[[]]]"}, {"y", R"("\\")"}}, {}}}},
      {R"({"games":[],"a\"b":1,"\u00e4":2})", {{{"a\"b", "1"}, {"\u00e4", "2"}}, {}}},
      {R"({"games":[],"dup":1,"dup":2})", {{{"dup", "1"}, {"dup", "2"}}, {}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tool::catalog_extras(text), expected) << text;
}

// The manifest names only objects that are stored: when the objects cannot
// be written, neither manifest nor catalog changes.
TEST_F(ToolTest, NoManifestWhenTheObjectsCannotBeStored) {
  // A file where the folder belongs makes creating it fail without any change to access rights.
  test::write_text(dir_ / "srv" / "demo" / "objects", "eine Datei, wo der Ordner hingehört");
  auto p = publish(both_builds());
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err.rfind("Fehler: Ordner " + (dir_ / "srv" / "demo" / "objects").string() +
                            " konnte nicht angelegt werden: ",
                        0),
            0u)
      << p.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "srv" / "demo" / "latest.json"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "srv" / "catalog.json"));
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

TEST_F(ToolTest, PublishTakesOtherPlatformsOnlyWhenAskedTo) {
  // The same mac build without --allow-platform is refused in
  // PublishRefusesBadInputBeforeWritingAnything; the flag makes the difference.
  auto p = publish({"--build", "mac=" + (dir_ / "lin").string(), "--exe", "mac=bin/spiel", "--allow-platform"});
  EXPECT_EQ(p.status, 0) << p.err;
}

TEST_F(ToolTest, KeyPrintsThePublicKeyOfASecretKeyFileAgain) {
  // Only the secret file is passed, so the public key has to come from it and must match what
  // keygen printed in SetUp.
  auto again = run_tool({"key", "--secret", secret()});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, public_key_ + "\n");
  auto missing = run_tool({"key", "--secret", (dir_ / "fehlt.key").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Fehler: "), std::string::npos);
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

using test::ToolTest;

// Parse errors say the kind of mistake in German; CLI11's words follow and
// name the option.
TEST_F(ToolTest, ParseErrorsAreGerman) {
  // Each text ends at the opening bracket, where CLI11's own words begin. An unknown command such
  // as gibtsnicht counts as an unexpected argument and gets the same words as a surplus one.
  const struct {
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {{"sign"}, "Pflichtangabe fehlt ("},
      {{"keygen", "--secret", "a", "überzählig"}, "Unerwartete Angaben ("},
      {{"install", "--limit", "viel"}, "Ungültiger Wert ("},
      {{"gibtsnicht"}, "Unerwartete Angaben ("},
  };
  for (const auto& c : cases) {
    auto r = run_tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args.front();
    EXPECT_EQ(r.err.rfind("Fehler: " + c.words, 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Alle Befehle und Optionen zeigt --help."), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace ludorin
