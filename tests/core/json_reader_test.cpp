#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"

namespace ludorin {
namespace {

using json::Document;

struct ErrorCase {
  std::string text;
  std::string error;
};

// Reading errors name the place where reading stopped: after the offending
// value, after a repeated key's closing quote, after the closing brace of an
// object that lacks a field. Lines and columns count from 1; the column is
// the number of bytes read on that line.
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
      {"", "The document is empty. at line 1 column 0"},
  };
  for (const auto& c : cases) {
    auto state = parse_state(c.text);
    ASSERT_FALSE(state.has_value()) << c.text;
    EXPECT_EQ(state.error().text(), c.error) << c.text;
  }
}

TEST(JsonReader, AcceptsSurroundingWhiteSpace) {
  for (const char* text : {" {} ", "\n\t{}\r\n", "{}\n\n"}) {
    auto doc = Document::parse(text);
    ASSERT_TRUE(doc.has_value()) << doc.error().text();
    EXPECT_EQ(doc->root().type, json::Node::Type::Object);
  }
}

TEST(JsonReader, RejectsInvalidUtf8InStrings) {
  for (const char* text : {"{\"a\": \"\xff\"}", "{\"\xc3\": 1}", "\"\xed\xa0\x80\""}) {
    auto doc = Document::parse(text);
    EXPECT_FALSE(doc.has_value()) << text;
  }
}

// Positions are computed from the document's own copy of the text, so a
// document outlives the buffer it was parsed from.
TEST(JsonReader, ErrorPositionsAfterTheSourceBufferIsGone) {
  auto doc = Document::parse(std::string("{\n\n  \"n\": \"text\"\n}") + std::string(1000, ' '));
  ASSERT_TRUE(doc.has_value());
  // Overwrite freed memory with something else that has no line breaks.
  std::string other(2000, 'x');
  json::ObjectReader obj(*doc, doc->root(), "struct T");
  ASSERT_TRUE(obj.ok());
  auto n = json::read_u64(*doc, obj.members().front().value);
  ASSERT_FALSE(n.has_value());
  EXPECT_EQ(n.error().text(), R"(invalid type: string "text", expected u64 at line 3 column 13)");
}

TEST(JsonReader, NumbersKeepTheirKind) {
  auto doc = Document::parse("[0, 18446744073709551615, -1, 2.5, 1e2, 18446744073709551616]");
  ASSERT_TRUE(doc.has_value());
  const auto& items = doc->root().items;
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(json::read_u64(*doc, items[0]).value(), 0u);
  EXPECT_EQ(json::read_u64(*doc, items[1]).value(), 18446744073709551615ull);
  EXPECT_FALSE(json::read_u64(*doc, items[2]).has_value());
  EXPECT_FALSE(json::read_u64(*doc, items[3]).has_value());
  EXPECT_FALSE(json::read_u64(*doc, items[4]).has_value());  // an exponent makes a float
  EXPECT_FALSE(json::read_u64(*doc, items[5]).has_value());  // beyond 64 bits
  EXPECT_EQ(json::read_f64(*doc, items[3]).value(), 2.5);
  EXPECT_EQ(json::read_f64(*doc, items[0]).value(), 0.0);
}

TEST(JsonReader, DeepNestingIsRefused) {
  const std::string text = std::string(100000, '[') + std::string(100000, ']');
  auto doc = Document::parse(text);
  ASSERT_FALSE(doc.has_value());
  EXPECT_EQ(doc.error().text(), "recursion limit exceeded at line 1 column 257");
}

TEST(JsonReader, StringArrays) {
  auto doc = Document::parse(R"(["a", "b\n", "\u00e9"])");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(json::read_string_array(*doc, doc->root()).value(),
            (std::vector<std::string>{"a", "b\n", "\xc3\xa9"}));
  auto mixed = Document::parse(R"(["a", 1])");
  ASSERT_TRUE(mixed.has_value());
  EXPECT_EQ(json::read_string_array(*mixed, mixed->root()).error().text(),
            "invalid type: integer `1`, expected a string at line 1 column 7");
}

}  // namespace
}  // namespace ludorin
