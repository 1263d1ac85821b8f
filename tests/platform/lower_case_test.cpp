#include "platform/lower_case.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace ludorin {
namespace {

using platform::lower_case;

// Both systems must sort and search names alike, so the expected texts are
// the Linux build's (ICU, root locale), including where the Windows tables
// fall short of it.
TEST(LowerCase, NamesOfManyScripts) {
  const struct {
    const char* text;
    const char* lowered;
  } cases[] = {
      {"", ""},
      {"Großes İstanbul ÄÖÜ", "großes i\u0307stanbul äöü"},  // İ: i and a combining dot
      {"STRAẞE", "straße"},
      {"IĞDIR ıi KIRIKKALE", "iğdir ıi kirikkale"},  // no Turkish rules
      // Sigma at the end of a word; apostrophes and accents do not count.
      {"ΟΔΟΣ", "οδος"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},
      {"Σ", "σ"},
      {"ΑΣΑ", "ασα"},
      {"ΑΣ'Α", "ασ'α"},
      {"Α'Σ", "α'ς"},
      {"ΑΣ\u0301 Β", "ας\u0301 β"},
      {"ﬁ ﬀ Ǆ ǅ ǆ", "ﬁ ﬀ ǆ ǆ ǆ"},  // title-case digraphs too
      {"ＡＢＣ", "ａｂｃ"},
      {"Spiel 😀 🇩🇪", "spiel 😀 🇩🇪"},
      {"K Ω Å ϴ", "k ω å θ"},  // Kelvin, Ohm and Ångström signs, ϴ
      {"𐐀𐐁", "𐐨𐐩"},          // beyond the 16-bit range
      {"ᲐᲑ Ꭰ", "აბ ꭰ"},          // Georgian Mtavruli, Cherokee
  };
  for (const auto& c : cases) EXPECT_EQ(lower_case(c.text), c.lowered) << c.text;
}

// Each invalid sequence is one U+FFFD: its longest start that could still
// have become a character, or a single byte.
TEST(LowerCase, InvalidUtf8) {
  const struct {
    std::string_view text;
    std::string_view lowered;
  } cases[] = {
      {"A\xff" "B", "a\uFFFDb"},
      {"\xc3", "\uFFFD"},
      {"\xe2\x82", "\uFFFD"},                                       // cut short
      {"\xf0\x9f\x98" "A", "\uFFFDa"},
      {"\xc0\x80", "\uFFFD\uFFFD"},                                 // overlong
      {"\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD"},
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},                       // a surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},             // beyond U+10FFFF
      {"\x80\x80", "\uFFFD\uFFFD"},
      {std::string_view("A\0B", 3), std::string_view("a\0b", 3)},  // NUL is a character like others
  };
  for (const auto& c : cases) EXPECT_EQ(lower_case(c.text), c.lowered);
}

// Every code point alone, against the root-locale table of the Unicode
// version the Linux build uses (tests/data/unicode, Unicode licence).
TEST(LowerCase, EveryCodePointAsOnLinux) {
  std::ifstream table(LUDORIN_SOURCE_DIR "/tests/data/unicode/lower_case.txt");
  ASSERT_TRUE(table) << "tests/data/unicode/lower_case.txt is missing";
  std::map<char32_t, std::u32string> expected;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    unsigned long from = 0, to = 0;
    char colon = 0;
    fields >> std::hex >> from >> colon;
    std::u32string lowered;
    while (fields >> to) lowered += static_cast<char32_t>(to);
    expected[static_cast<char32_t>(from)] = lowered;
  }
  ASSERT_GT(expected.size(), 1000u);

  // One text with a code point a line: each one has no cased neighbour, so
  // a sigma counts as standing alone, as in the table.
  const auto append = [](std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  std::string text, wanted;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c == '\n') continue;
    append(text, c);
    text += '\n';
    if (const auto it = expected.find(c); it != expected.end())
      for (const char32_t l : it->second) append(wanted, l);
    else
      append(wanted, c);
    wanted += '\n';
  }
  const std::string lowered = lower_case(text);
  if (lowered == wanted) return;
  // Name the first line that differs rather than dumping megabytes.
  std::istringstream got_lines(lowered), want_lines(wanted), in_lines(text);
  for (std::string got, want, in; std::getline(want_lines, want);) {
    std::getline(got_lines, got);
    std::getline(in_lines, in);
    ASSERT_EQ(got, want) << "lower case of \"" << in << "\"";
  }
  FAIL() << "the lower-cased text is longer than expected";
}

}  // namespace
}  // namespace ludorin
