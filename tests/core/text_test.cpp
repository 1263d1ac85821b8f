/*
 * Checks the text helpers on raw bytes: decoding hex, finding and replacing invalid UTF-8,
 * trimming, comparing without regard to ASCII case, and escaping text for display. Many inputs are
 * deliberately malformed, so they are spelled as byte escapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/hex.h"
#include "core/text.h"

namespace ludorin {
namespace {

TEST(DecodeHex, PairsOfAsciiDigitsInEitherCase) {
  auto bytes = decode_hex("00fFa9B1");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<unsigned char>{0x00, 0xFF, 0xA9, 0xB1}));
  // Empty input is a valid value of no bytes, not an error.
  auto empty = decode_hex("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(DecodeHex, EverythingElseIsRefused) {
  // "abc" fails for its odd length. "+1", " 1" and "0x12" are forms a lenient number parser would
  // take. The last input is a full-width digit one followed by "1": four bytes, so its length is
  // even and the digits themselves must be refused.
  for (const std::string text : {"abc", "0g", "+1", " 1", "1 ", "\xc3\xa4\x30", "0x12", "\xef\xbc\x91\x31"}) {
    SCOPED_TRACE(text);
    auto bytes = decode_hex(text);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().text(), "Ungültiger Hex-Wert");
  }
}

// The length counts the bytes that were still acceptable before the one that broke the sequence:
// E2 82 28 gives 2, F0 9F 98 28 gives 3. Text that ends inside a so far valid sequence is called
// incomplete instead. The index counts bytes from 0.
TEST(CheckUtf8, NamesTheBadSequenceAndWhereItStarts) {
  const std::pair<std::string, std::string> cases[] = {
      {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xc0\xaf", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong lead
      {"a\xe2\x28\xa1", "invalid utf-8 sequence of 1 bytes from index 1"},  // bad second byte
      {"\xe2\x82\x28", "invalid utf-8 sequence of 2 bytes from index 0"},   // bad third byte
      {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // surrogate
      {"\xf0\x9f\x98\x28", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {"\xff", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"abc\xe2\x82", "incomplete utf-8 byte sequence from index 3"},
      {"\xf0\x9f\x98", "incomplete utf-8 byte sequence from index 0"},
      {"\xc3", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(expected);
    auto checked = check_utf8(text);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().text(), expected);
  }
  EXPECT_TRUE(check_utf8("Grüße \xf0\x9f\x98\x80 \xe2\x80\x93"));
}

TEST(TrimUnicodeSpace, RemovesAsciiAndUnicodeSpaceAtBothEnds) {
  EXPECT_EQ(trim_unicode_space(" \t\r\n x y \n"), "x y");
  EXPECT_EQ(trim_unicode_space("\u00a0\u2003\u3000x\u2028\u0085"), "x");
  EXPECT_EQ(trim_unicode_space("\u200bx"), "\u200bx");  // zero-width space is no white space
  // A byte that is not valid UTF-8 ends the trimming and is kept.
  EXPECT_EQ(trim_unicode_space(" \xff "), "\xff");
  EXPECT_EQ(trim_unicode_space("  "), "");
  // Overlong encodings of a space are no characters at all.
  EXPECT_EQ(trim_unicode_space("\xc0\xa0x\xe0\x80\xa0"), "\xc0\xa0x\xe0\x80\xa0");
}

TEST(TrimAsciiSpace, RemovesBlanksAndLineBreaksOnly) {
  EXPECT_EQ(trim_ascii_space(" \t\r\nkeep-alive \r\n"), "keep-alive");
  EXPECT_EQ(trim_ascii_space("\u00a0x\u00a0"), "\u00a0x\u00a0");
  EXPECT_EQ(trim_ascii_space(" \t "), "");
}

TEST(ReplaceInvalidUtf8, KeepsValidTextAndMarksEachBadSequence) {
  EXPECT_EQ(replace_invalid_utf8("Grüße"), "Grüße");
  // C0 AF gets one mark for both bytes. The literals are split because b and c would otherwise be
  // read as further digits of the hex escapes.
  EXPECT_EQ(replace_invalid_utf8("a\xff" "b\xc0\xaf" "c"), "a\uFFFD" "b\uFFFD" "c");
  EXPECT_TRUE(is_valid_utf8(replace_invalid_utf8("\xed\xa0\x80\xf4\x90\x80\x80")));
}

TEST(AsciiIequals, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(ascii_iequals("LUDORIN.toml", "ludorin.TOML"));
  EXPECT_FALSE(ascii_iequals("ä", "Ä"));
  EXPECT_FALSE(ascii_iequals("ab", "abc"));
  // "@" (0x40) and "`" (0x60) differ by 0x20 just as "A" and "a" do, so folding by that bit
  // without checking for a letter would make them equal.
  EXPECT_FALSE(ascii_iequals("a@", "a`"));
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

TEST(Printable, EscapesControlsAndCutsAtTheLimit) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string shown;
  };
  // The escape sequences would set a terminal's title and clear its screen if printed raw. C2 9B
  // is the control character U+009B, escaped by code point and not byte by byte. The last case
  // shows that the ellipsis comes on top of the limit of 3.
  const Case cases[] = {
      {"Spiel – Über", std::string::npos, "Spiel – Über"},
      {"a\nb\tc\rd", std::string::npos, "a\\nb\\tc\\rd"},
      {"\x1b]0;Titel\x07\x1b[2J", std::string::npos, "\\u001b]0;Titel\\u0007\\u001b[2J"},
      {std::string("vor\0nach", 8), std::string::npos, "vor\\u0000nach"},
      {"\x7f und \xc2\x9b", std::string::npos, "\\u007f und \\u009b"},
      {"ab\xff", std::string::npos, "ab\xef\xbf\xbd"},
      {"abcdef", 3, "abc…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printable(c.text, c.limit), c.shown);
  }
}

}  // namespace
}  // namespace ludorin
