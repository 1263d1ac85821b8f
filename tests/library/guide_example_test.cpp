// The complete ludorin.toml example of the guide (docs/anleitung.md), read
// by the program's own reader: the guide cannot drift from the code.
#include <gtest/gtest.h>

#include "library/manifest.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

// The first ```toml block of the guide.
std::string guide_example() {
  const std::string guide = test::read_text(platform::path_from_utf8(LUDORIN_SOURCE_DIR "/docs/anleitung.md"));
  const std::string open = "```toml\n";
  const auto begin = guide.find(open);
  if (begin == std::string::npos) return {};
  const auto end = guide.find("```", begin + open.size());
  if (end == std::string::npos) return {};
  return guide.substr(begin + open.size(), end - begin - open.size());
}

TEST(GuideExample, ReadsAsDocumented) {
  const std::string text = guide_example();
  ASSERT_FALSE(text.empty()) << "no ```toml block in docs/anleitung.md";
  auto m = parse_manifest(text, "anleitung.md");
  ASSERT_TRUE(m) << m.error().text();
  EXPECT_EQ(m->id, "sternenfeld");
  EXPECT_EQ(m->name, "Sternenfeld II: Rückkehr");
  EXPECT_EQ(m->version, "1.4.2");
  EXPECT_EQ(m->kind, EntryKind::Game);
  EXPECT_FALSE(m->description.empty());
  ASSERT_TRUE(m->launch.windows);
  EXPECT_EQ(platform::utf8_text(m->launch.windows->exe), "bin\\Sternenfeld.exe");
  EXPECT_EQ(m->launch.windows->args, (std::vector<std::string>{"--fenster", "--sprache=de"}));
  ASSERT_TRUE(m->launch.windows->workdir);
  EXPECT_EQ(platform::utf8_text(*m->launch.windows->workdir), "daten");
  EXPECT_EQ(m->launch.windows->env, (std::map<std::string, std::string>{{"STERNENFELD_SPEICHER", "spielstaende"}}));
  ASSERT_TRUE(m->launch.linux);
  EXPECT_EQ(platform::utf8_text(m->launch.linux->exe), "bin/sternenfeld");
  EXPECT_EQ(m->launch.linux->env, (std::map<std::string, std::string>{{"SDL_VIDEODRIVER", "x11"}}));
  EXPECT_FALSE(m->launch.linux->workdir);
  ASSERT_TRUE(m->update);
  EXPECT_EQ(m->update->server, "https://spiele.example.org/ludorin/");
}

// The guide's own example of the derived id.
TEST(GuideExample, DerivedIdAsTheGuideSays) { EXPECT_EQ(slugify("Sternenfeld II: Rückkehr"), "sternenfeld-ii-r-ckkehr"); }

}  // namespace
}  // namespace ludorin
