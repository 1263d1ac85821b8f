// The public JSONTestSuite (tests/data/JSONTestSuite, MIT licence): what the
// reader accepts where nobody reads the value, which is also everything a
// typed reader checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/json_reader.h"
#include "core/read_file.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

// Takes any document and drops every member and item, as the typed readers
// drop what they do not know.
class AnyDocument final : public json::Sink, public json::ObjectSink, public json::ArraySink {
 public:
  std::string_view expected() const override { return "any value"; }
  Status scalar(const json::Scalar&) override { return {}; }
  json::ObjectSink* object() override { return this; }
  json::ArraySink* array() override { return this; }
  Result<json::Sink*> member(std::string_view) override { return nullptr; }
  json::Sink* item() override { return nullptr; }
};

Status read_any(std::string_view text) {
  AnyDocument any;
  return json::read(text, any);
}

// The cases the suite leaves to the parser, and what we do.
const std::map<std::string, bool> kImplementationDefined = {
    // A number whose value a double cannot hold is out of range, wherever it
    // stands: too large (infinite) or too small (it would read as 0).
    {"i_number_double_huge_neg_exp.json", false},
    {"i_number_huge_exp.json", false},
    {"i_number_neg_int_huge_exp.json", false},
    {"i_number_pos_double_huge_exp.json", false},
    {"i_number_real_neg_overflow.json", false},
    {"i_number_real_pos_overflow.json", false},
    {"i_number_real_underflow.json", false},
    // Integers beyond 64 bits are still finite numbers; only a reader that
    // wants a 64-bit integer refuses them.
    {"i_number_too_big_neg_int.json", true},
    {"i_number_too_big_pos_int.json", true},
    {"i_number_very_big_negative_int.json", true},
    // Every string and key is UTF-8 after unescaping: lone or misordered
    // surrogates, invalid bytes, overlong forms and other encodings are
    // refused.
    {"i_object_key_lone_2nd_surrogate.json", false},
    {"i_string_1st_surrogate_but_2nd_missing.json", false},
    {"i_string_1st_valid_surrogate_2nd_invalid.json", false},
    {"i_string_UTF-16LE_with_BOM.json", false},
    {"i_string_UTF-8_invalid_sequence.json", false},
    {"i_string_UTF8_surrogate_U+D800.json", false},
    {"i_string_incomplete_surrogate_and_escape_valid.json", false},
    {"i_string_incomplete_surrogate_pair.json", false},
    {"i_string_incomplete_surrogates_escape_valid.json", false},
    {"i_string_invalid_lonely_surrogate.json", false},
    {"i_string_invalid_surrogate.json", false},
    {"i_string_invalid_utf-8.json", false},
    {"i_string_inverted_surrogates_U+1D11E.json", false},
    {"i_string_iso_latin_1.json", false},
    {"i_string_lone_second_surrogate.json", false},
    {"i_string_lone_utf8_continuation_byte.json", false},
    {"i_string_not_in_unicode_range.json", false},
    {"i_string_overlong_sequence_2_bytes.json", false},
    {"i_string_overlong_sequence_6_bytes.json", false},
    {"i_string_overlong_sequence_6_bytes_null.json", false},
    {"i_string_truncated-utf-8.json", false},
    {"i_string_utf16BE_no_BOM.json", false},
    {"i_string_utf16LE_no_BOM.json", false},
    // Nothing we read nests deeper than a few levels; 256 is the limit.
    {"i_structure_500_nested_arrays.json", false},
    // The files are UTF-8 without a byte order mark, as our writers make them.
    {"i_structure_UTF-8_BOM_empty_object.json", false},
};

TEST(JsonConformance, EveryCaseOfTheSuite) {
  const fs::path dir = fs::path(LUDORIN_SOURCE_DIR) / "tests/data/JSONTestSuite/test_parsing";
  ASSERT_TRUE(fs::is_directory(dir)) << "test data missing: " << dir;
  ASSERT_TRUE(fs::is_regular_file(dir.parent_path() / "LICENSE"));
  std::map<char, int> counted;
  std::size_t decided = 0;
  for (const auto& file : fs::directory_iterator(dir)) {
    const std::string name = file.path().filename().string();
    SCOPED_TRACE(name);
    auto text = read_file(file.path());
    ASSERT_TRUE(text) << text.error().text();
    const bool accepted = static_cast<bool>(read_any(*text));
    switch (name.front()) {
      case 'y': EXPECT_TRUE(accepted); break;
      case 'n': EXPECT_FALSE(accepted); break;
      case 'i': {
        const auto it = kImplementationDefined.find(name);
        ASSERT_NE(it, kImplementationDefined.end()) << "no decision for this case";
        EXPECT_EQ(accepted, it->second);
        ++decided;
        break;
      }
      default: ADD_FAILURE() << "unexpected file";
    }
    ++counted[name.front()];
  }
  // The whole suite ran, not a part of it.
  EXPECT_EQ(counted['y'], 95);
  EXPECT_EQ(counted['n'], 188);
  EXPECT_EQ(decided, kImplementationDefined.size());
}

}  // namespace
}  // namespace ludorin
