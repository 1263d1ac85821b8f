/*
 * Feeds JSON texts to parse_release and parse_catalog and compares either the filled structs or
 * the exact error text. Both parsers return a result that is true on success and otherwise holds
 * an error whose text() ends in a line and a column. The success tests pin field values, defaults
 * and ordering. The failure tests are tables of input and message, so changing the wording or the
 * point at which a position is taken breaks them.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/catalog.h"
#include "server/release.h"

namespace ludorin {
namespace {

// Unknown keys sit at three depths here: "extra" in the release, with nested values of several
// types, and "more" inside a file entry. The closing newline after the last brace belongs to the
// text as well.
constexpr const char* kFull = R"({
  "id": "sternfahrt",
  "name": "Sternfahrt",
  "version": "1.2.0",
  "kind": "program",
  "notes": "Neu",
  "description": "Ein Spiel",
  "published_at": 18446744073709551615,
  "extra": {"ignored": [1, 2.5, null]},
  "platforms": {
    "windows": {"exe": "bin/game.exe", "files": [
      {"path": "bin/game.exe", "size": 3, "sha256": "AB", "more": true}]},
    "linux": {"exe": "bin/game", "args": ["--voll", "-x"], "files": []}
  }
}
)";

TEST(ParseRelease, ReadsEveryField) {
  auto r = parse_release(kFull);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->id, "sternfahrt");
  EXPECT_EQ(r->kind, EntryKind::Program);
  EXPECT_EQ(r->notes, "Neu");
  // 18446744073709551615 is 2^64 - 1, the largest value the field can hold. A parser that went
  // through a double would round it and fail here.
  EXPECT_EQ(r->published_at, 18446744073709551615ull);
  ASSERT_EQ(r->platforms.size(), 2u);
  EXPECT_EQ(r->platforms.begin()->first, "linux");  // ordered by key
  EXPECT_EQ(r->platforms.at("linux").args, (std::vector<std::string>{"--voll", "-x"}));
  // The digest "AB" comes back as written: the reader neither changes its case nor demands 64
  // digits in this input.
  EXPECT_EQ(r->platforms.at("windows").files, (std::vector<FileEntry>{{"bin/game.exe", 3, "AB"}}));
  EXPECT_TRUE(r->platforms.at("windows").args.empty());
}

TEST(ParseRelease, OptionalFieldsTakeTheirDefaults) {
  // The four keys given are the required ones. An empty "platforms" object is enough, while
  // leaving the key out is an error, as the first case of the next test shows.
  auto r = parse_release(R"({"id":"a","name":"A","version":"1","platforms":{}})");
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->kind, EntryKind::Game);
  EXPECT_EQ(r->notes, "");
  EXPECT_EQ(r->description, "");
  EXPECT_EQ(r->published_at, 0u);
}

TEST(ParseRelease, ErrorsNameTheRuleAndThePosition) {
  // The column is that of the last character read when the error was noticed. A missing field is
  // noticed at the closing brace: the first text has 35 characters, hence column 35. A duplicate
  // is noticed at the closing quote of the second key, before its value is read, and a bad variant
  // at the closing quote of the value. A sequence in place of the object is reported at its
  // closing bracket, column 6 for ["id"].
  const std::pair<std::string, std::string> cases[] = {
      {R"({"id":"a","name":"A","version":"1"})", "missing field `platforms` at line 1 column 35"},
      {"{\"id\":\"a\",\n\"id\":\"b\"}", "duplicate field `id` at line 2 column 4"},
      {R"({"kind":"tool"})", "unknown variant `tool`, expected `game` or `program` at line 1 column 14"},
      {R"({"kind":"Game"})", "unknown variant `Game`, expected `game` or `program` at line 1 column 14"},
      {R"({"published_at":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 18"},
      {R"({"published_at":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 19"},
      {R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"files":[]}}})",
       "missing field `exe` at line 1 column 68"},
      {R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"exe":"x","files":[{"path":"p","size":1}]}}})",
       "missing field `sha256` at line 1 column 97"},
      {R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"exe":"x","files":[],"files":[]}}})",
       "duplicate field `files` at line 1 column 85"},
      {R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"exe":"x","files":[]},"linux":{"exe":"y","files":[]}}})",
       "duplicate field `linux` at line 1 column 86"},
      {R"({"id":"a","name":"A","version":"1","platforms":{}} x)", "trailing characters at line 1 column 52"},
      {R"(["id"])", "invalid type: sequence, expected struct Release at line 1 column 6"},
      {R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"exe":"x","files":{}}}})",
       "invalid type: map, expected a sequence at line 1 column 77"},
      {R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"exe":"x","files":[{"path":"p","size":1,"sha256":"s"},7]}}})",
       "invalid type: integer `7`, expected struct FileEntry at line 1 column 112"},
  };
  for (const auto& [text, expected] : cases) {
    // The input is the only thing that tells the cases of this loop apart in a failure report.
    SCOPED_TRACE(text);
    auto r = parse_release(text);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), expected);
  }
  // Only white space may follow the object.
  EXPECT_TRUE(parse_release("{\"id\":\"a\",\"name\":\"A\",\"version\":\"1\",\"platforms\":{}} \r\n\t"));
}

TEST(ParseCatalog, EntriesInFileOrderWithDefaults) {
  // The ids run b, a, so a reader that sorted the entries would fail. The platform names keep
  // their written order too, unlike the keyed map in a Release. Unknown keys are skipped both in
  // an entry and beside "games".
  auto c = parse_catalog(R"({"games":[
    {"id":"b","name":"B","version":"2","kind":"program","description":"d","platforms":["windows","linux"],"x":1},
    {"id":"a","name":"A","version":"1"}], "server": "ignored"})");
  ASSERT_TRUE(c) << c.error().text();
  ASSERT_EQ(c->games.size(), 2u);
  EXPECT_EQ(c->games[0], (CatalogEntry{"b", "B", "2", EntryKind::Program, "d", {"windows", "linux"}}));
  EXPECT_EQ(c->games[1], (CatalogEntry{"a", "A", "1", EntryKind::Game, "", {}}));
}

TEST(ParseCatalog, OneBadEntryFailsTheWholeCatalog) {
  // The second case has a valid entry before the broken one, yet no partial list is returned.
  // Column 67 is the closing brace of that second entry, where the lack of "version" becomes
  // certain. An empty object fails as well, because "games" has no default.
  const std::pair<std::string, std::string> cases[] = {
      {R"({})", "missing field `games` at line 1 column 2"},
      {R"({"games":[{"id":"a","name":"A","version":"1"},{"id":"b","name":"B"}]})",
       "missing field `version` at line 1 column 67"},
      {R"({"games":[{"id":"a","name":"A","version":"1","kind":"demo"}]})",
       "unknown variant `demo`, expected `game` or `program` at line 1 column 58"},
      {R"({"games":[],"games":[]})", "duplicate field `games` at line 1 column 19"},
      {R"({"games":"keine"})", "invalid type: string \"keine\", expected a sequence at line 1 column 16"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    auto c = parse_catalog(text);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().text(), expected);
  }
}

}  // namespace
}  // namespace ludorin
