// Every character of the program's own texts has a glyph in every font the
// views draw with: a missing glyph is drawn as "?".
#include <gtest/gtest.h>
#include <imgui.h>
#include <utf8.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "app/ui/shell.h"
#include "platform/utf8_path.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

// The characters inside the string literals of a C++ source; comments and
// character literals do not count.
void add_literal_characters(const std::string& source, std::set<char32_t>& out) {
  enum class In { Code, LineComment, BlockComment, String, Char } in = In::Code;
  std::string literal;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    switch (in) {
      case In::Code:
        if (c == '/' && next == '/') in = In::LineComment;
        else if (c == '/' && next == '*') in = In::BlockComment;
        else if (c == '"') in = In::String;
        else if (c == '\'') in = In::Char;
        break;
      case In::LineComment:
        if (c == '\n') in = In::Code;
        break;
      case In::BlockComment:
        if (c == '*' && next == '/') in = In::Code, ++i;
        break;
      case In::String:
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          for (auto it = literal.begin(); it != literal.end();) out.insert(utf8::next(it, literal.end()));
          literal.clear();
          in = In::Code;
        } else {
          literal += c;
        }
        break;
      case In::Char:
        if (c == '\\') ++i;
        else if (c == '\'') in = In::Code;
        break;
    }
  }
}

std::set<char32_t> program_text_characters() {
  std::set<char32_t> out;
  const std::filesystem::path root = platform::path_from_utf8(LUDORIN_SOURCE_DIR);
  for (const char* layer : {"platform", "core", "library", "launch", "server", "install", "download", "app"}) {
    for (const auto& item : std::filesystem::recursive_directory_iterator(root / layer)) {
      const auto extension = item.path().extension();
      if (extension == ".cpp" || extension == ".h") add_literal_characters(test::read_text(item.path()), out);
    }
  }
  return out;
}

TEST(FontGlyphs, EveryCharacterOfTheProgramsTextsIsInEveryFont) {
  const std::set<char32_t> used = program_text_characters();
  // The scan found the German texts at all.
  for (char32_t c : {U'ä', U'ö', U'ü', U'…', U'–'})
    ASSERT_TRUE(used.contains(c)) << "U+" << std::hex << static_cast<unsigned>(c);

  ui::Shell shell;
  const ui::Fonts& f = shell.fonts();
  const std::pair<const char*, ImFont*> fonts[] = {
      {"body", f.body},   {"heading", f.heading}, {"strong", f.strong}, {"mono", f.mono},
      {"small", f.small}, {"medium", f.medium},   {"large", f.large},   {"large_strong", f.large_strong},
  };
  for (const auto& [name, font] : fonts) {
    ASSERT_NE(font, nullptr) << name;
    for (char32_t c : used) {
      if (c < 0x20) continue;  // line breaks and tabs are not drawn as glyphs
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      // ImGui keeps characters in 16 bits here: beyond them none is drawn.
      ASSERT_LE(c, 0xFFFFu) << code;
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << name << " lacks " << code;
    }
  }
}

}  // namespace
}  // namespace ludorin
