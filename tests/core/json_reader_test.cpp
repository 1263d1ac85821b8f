#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/state.h"
#include "server/catalog.h"
#include "server/release.h"

namespace ludorin {
namespace {


struct ErrorCase {
  std::string text;
  std::string error;
};

// Errors about a value point at its last byte (a repeated key's closing
// quote, the closing brace of an object that lacks a field); syntax errors
// at the first byte that does not fit. Lines and columns count from 1.
TEST(JsonReader, ErrorPositions) {
  const ErrorCase cases[] = {
      {R"({"total_downloaded": "5"})", R"(invalid type: string "5", expected u64 at line 1 column 24)"},
      {R"({"total_downloaded": -3})", "invalid value: integer `-3`, expected u64 at line 1 column 23"},
      {R"({"total_downloaded": 1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 24"},
      {R"({"history": [], "history": []})", "duplicate field `history` at line 1 column 25"},
      {R"({"play": {"a": {"seconds": 1, "seconds": 2}}})", "duplicate field `seconds` at line 1 column 39"},
      {R"({"play": {"x": {"seconds": 1, "last_played": 2}}})", "missing field `launches` at line 1 column 47"},
      {"{\n  \"total_downloaded\": true\n}", "invalid type: boolean `true`, expected u64 at line 2 column 26"},
      {"{\r\n\"total_downloaded\": \"x\"\r\n}", R"(invalid type: string "x", expected u64 at line 2 column 23)"},
      {"{\n"
       "  \"history\": [\n"
       "    {\"name\": \"a\", \"bytes\": 1, \"seconds\": 1.0, \"finished_at\": 2}\n"
       "  ]\n"
       "}",
       "missing field `ok` at line 3 column 63"},
      {"{\n  \"history\": {}\n}", "invalid type: map, expected a sequence at line 2 column 15"},
      {"[]", "invalid type: sequence, expected struct State at line 1 column 2"},
      {"{}  x", "trailing characters at line 1 column 5"},
      {"{}{}", "trailing characters at line 1 column 3"},
      {std::string("{}\n\0", 4), "trailing characters at line 2 column 1"},
      {"", "The document is empty. at line 1 column 1"},
      {R"({"total_downloaded":x})", "Invalid value. at line 1 column 21"},
  };
  for (const auto& c : cases) {
    auto state = parse_state(c.text);
    ASSERT_FALSE(state.has_value()) << c.text;
    EXPECT_EQ(state.error().text(), c.error) << c.text;
  }
}


std::string with_total(std::string_view number) { return "{\"total_downloaded\": " + std::string(number) + "}"; }

std::string with_seconds(std::string_view number) {
  return R"({"history": [{"name": "n", "bytes": 1, "finished_at": 2, "ok": true, "seconds": )" + std::string(number) +
         "}]}";
}

// Numbers are read from their text: integers exactly, fractions correctly
// rounded, and a value a double cannot hold is an error wherever it stands.
TEST(JsonReader, Numbers) {
  struct Case {
    const char* text;
    double seconds;  // NAN: refused
  };
  const Case as_seconds[] = {
      {"0e-100", 0.0},
      {"0e-30", 0.0},
      {"18446744073709551615.5", 18446744073709551616.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"0.1", 0.1},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"5e-324", 5e-324},
      {"3", 3.0},
      {"-2.5", -2.5},
      {"2.7976915674311578e308", NAN},
      {"1e-400", NAN},
      {"1e400", NAN},
      {"123123e100000", NAN},
  };
  for (const auto& c : as_seconds) {
    SCOPED_TRACE(c.text);
    auto state = parse_state(with_seconds(c.text));
    if (std::isnan(c.seconds)) {
      EXPECT_FALSE(state);
      continue;
    }
    ASSERT_TRUE(state) << state.error().text();
    EXPECT_EQ(state->history.at(0).seconds, c.seconds);
  }
  // "-0" keeps its sign as a fraction.
  auto negative_zero = parse_state(with_seconds("-0"));
  ASSERT_TRUE(negative_zero);
  EXPECT_TRUE(std::signbit(negative_zero->history.at(0).seconds));

  const std::pair<const char*, std::string> as_integer[] = {
      {"0", ""},
      {"18446744073709551615", ""},
      {"-0", "invalid value: integer `-0`, expected u64 at line 1 column 23"},
      {"-1", "invalid value: integer `-1`, expected u64 at line 1 column 23"},
      {"18446744073709551616", "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 41"},
      {"18446744073709551615.5", "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 43"},
      {"1e2", "invalid type: floating point `100`, expected u64 at line 1 column 24"},
      {"2.7976915674311578e308", "number out of range at line 1 column 43"},
      {"1e-400", "number out of range at line 1 column 27"},
  };
  for (const auto& [number, error] : as_integer) {
    SCOPED_TRACE(number);
    auto state = parse_state(with_total(number));
    if (error.empty()) {
      ASSERT_TRUE(state) << state.error().text();
      EXPECT_EQ(std::to_string(state->total_downloaded), number);
    } else {
      ASSERT_FALSE(state);
      EXPECT_EQ(state.error().text(), error);
    }
  }
  // Out of range is an error even where nobody reads the number.
  EXPECT_FALSE(parse_state(R"({"extra": [1, 2.7976915674311578e308]})"));
  EXPECT_TRUE(parse_state(R"({"extra": 0e-100000})"));
}

// Every string and key is valid UTF-8 after unescaping, also where nobody
// reads it; a surrogate pair becomes its one character.
TEST(JsonReader, StringsAreUtf8AfterUnescaping) {
  const std::string release_head = R"({"id":"a","name":"A","version":"1","platforms":{"linux":{"exe":"x","files":[)";
  auto file = [&](std::string_view path) {
    return release_head + R"({"path":")" + std::string(path) + R"(","size":1,"sha256":"s"}]}}})";
  };
  auto lone = parse_release(file("\\udc00"));
  ASSERT_FALSE(lone);
  EXPECT_EQ(lone.error().text(), "invalid unicode code point in string at line 1 column 92");
  EXPECT_FALSE(parse_release(file("a\\ud800b")));
  auto pair = parse_release(file("\\ud83d\\ude00"));
  ASSERT_TRUE(pair) << pair.error().text();
  EXPECT_EQ(pair->platforms.at("linux").files.at(0).path, "\xf0\x9f\x98\x80");

  for (const char* text : {R"({"\udc00": 1})", R"({"x": {"\udc00": 1}})", R"({"x": ["\udfff"]})",
                           "{\"a\": \"\xff\"}", "{\"\xc3\": 1}", "{\"x\": \"\xed\xa0\x80\"}",
                           "{\"x\": \"\xc0\xaf\"}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_state(text));
  }
}

TEST(JsonReader, SyntaxErrorsPointAtTheByteThatDoesNotFit) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"id":x})", "Invalid value. at line 1 column 7"},
      {"", "The document is empty. at line 1 column 1"},
      {"  \n", "The document is empty. at line 2 column 1"},
      {"{\"games\": [", "Invalid value. at line 1 column 12"},
      {"{\n  \"games\": [],\n  }", "Missing a name for object member. at line 3 column 3"},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    auto catalog = parse_catalog(text);
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error().text(), error);
  }
}

// A value quoted in a message is cut to a short prefix and its control
// characters are escaped: neither a huge value nor terminal escape codes
// from a hostile file reach the screen whole.
TEST(JsonReader, QuotedValuesAreCutAndEscaped) {
  const std::string huge(10'000'000, 'x');
  auto state = parse_state(with_total("\"" + huge + "\""));
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().text(), "invalid type: string \"" + std::string(40, 'x') +
                                      "…\", expected u64 at line 1 column 10000023");

  auto kind = parse_catalog(R"({"games":[{"id":"a","name":"A","version":"1","kind":"\u001b[2J\u009b\n\tÄ"}]})");
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error().text(),
            "unknown variant `\\u001b[2J\\u009b\\n\\tÄ`, expected `game` or `program` at line 1 column 75");

  // Cut by characters, never inside one.
  EXPECT_EQ(json::excerpt(std::string(39, 'a') + "ÄÖ"), std::string(39, 'a') + "Ä…");
  EXPECT_EQ(json::excerpt(std::string(40, 'a')), std::string(40, 'a'));
  EXPECT_EQ(json::excerpt("\x7f\xff"), "\\u007f\xef\xbf\xbd");
}

TEST(JsonReader, DeepNestingIsRefused) {
  const std::string text = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto state = parse_state(text);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().text(), "recursion limit exceeded at line 1 column 262");
}

// Values under keys the readers do not know are checked and dropped, with
// any content.
TEST(JsonReader, UnknownKeysTakeAnyValue) {
  auto state = parse_state(R"({"x": {"play": 5, "a": [null, true, -1.5e3, {"b": []}]}, "total_downloaded": 4, "y": "z"})");
  ASSERT_TRUE(state) << state.error().text();
  EXPECT_EQ(state->total_downloaded, 4u);
}

}  // namespace
}  // namespace ludorin
