#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"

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

}  // namespace
}  // namespace ludorin
