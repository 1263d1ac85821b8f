// The files `publish` writes keep their exact layout: two spaces per level,
// keys in the order of the formats, one final line break.
#include <gtest/gtest.h>

#include "tool/manifest_writer.h"

namespace ludorin {
namespace {

// Renders small releases and catalogs built in memory and compares the whole text with raw string
// literals. A change in key order, indentation, escaping or the final line break therefore fails
// the comparison.
TEST(ManifestWriter, ReleaseLayout) {
  Release r;
  r.id = "a\"b";
  // The two bytes of Ä and the slash come out unescaped, the line break gets its short escape, and
  // 0x01 and 0x1F become four-digit escapes with upper-case hex digits.
  r.name = "\xc3\x84\n\x01\x1f/";
  r.version = "1";
  r.kind = EntryKind::Program;
  // The largest 64-bit unsigned value, 2^64 - 1: a detour through a signed integer or a double
  // would not print these digits.
  r.published_at = 18446744073709551615ull;
  r.platforms["linux"] = PlatformBuild{"bin/x", {}, {}};
  r.platforms["windows"] = PlatformBuild{"bin/x.exe", {"-a", "b c"}, {{"p/1", 3, "ab"}, {"p/2", 0, "cd"}}};
  EXPECT_EQ(tool::render_release(r), R"({
  "id": "a\"b",
  "name": "Ä\n\u0001\u001F/",
  "version": "1",
  "kind": "program",
  "notes": "",
  "description": "",
  "published_at": 18446744073709551615,
  "platforms": {
    "linux": {
      "exe": "bin/x",
      "args": [],
      "files": []
    },
    "windows": {
      "exe": "bin/x.exe",
      "args": [
        "-a",
        "b c"
      ],
      "files": [
        {
          "path": "p/1",
          "size": 3,
          "sha256": "ab"
        },
        {
          "path": "p/2",
          "size": 0,
          "sha256": "cd"
        }
      ]
    }
  }
}
)");
}

TEST(ManifestWriter, CatalogLayout) {
  Catalog c;
  // An empty list keeps its key and closes on the same line, as the empty platforms of the first
  // game do below.
  EXPECT_EQ(tool::render_catalog(c), R"({
  "games": []
}
)");
  c.games.push_back({"a", "A", "1", EntryKind::Game, "", {}});
  c.games.push_back({"b", "B\t", "2", EntryKind::Program, "d", {"linux", "windows"}});
  EXPECT_EQ(tool::render_catalog(c), R"({
  "games": [
    {
      "id": "a",
      "name": "A",
      "version": "1",
      "kind": "game",
      "description": "",
      "platforms": []
    },
    {
      "id": "b",
      "name": "B\t",
      "version": "2",
      "kind": "program",
      "description": "d",
      "platforms": [
        "linux",
        "windows"
      ]
    }
  ]
}
)");
}

}  // namespace
}  // namespace ludorin
