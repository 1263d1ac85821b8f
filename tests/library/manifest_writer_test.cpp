/*
 * Checks that a manifest rendered as TOML has the expected layout and that the reader gets the
 * same manifest back from it. One test pins the exact text. The others render, parse the result
 * and compare whole ProjectManifest values, so a field that is dropped or altered on the way shows
 * up as a difference.
 */
#include "library/manifest_writer.h"

#include <gtest/gtest.h>

#include "library/manifest.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

Result<ProjectManifest> read_back(const ProjectManifest& m) { return parse_manifest(render_manifest(m), "test.toml"); }

TEST(ProjectManifestWriter, LayoutOfAnInstalledEntry) {
  ProjectManifest m;
  m.id = "demo";
  m.name = "Demo";
  m.version = "1.2";
  m.kind = EntryKind::Program;
  m.launch.windows = LaunchTarget{"bin/demo.exe", {"-x", "y"}, {}, {}};
  m.update = UpdateSource{"https://spiele.example"};
  // The empty description still gets its line, while the target's empty env and unset workdir
  // leave none.
  EXPECT_EQ(render_manifest(m),
            "id = \"demo\"\n"
            "name = \"Demo\"\n"
            "version = \"1.2\"\n"
            "kind = \"program\"\n"
            "description = \"\"\n"
            "\n"
            "[launch.windows]\n"
            "exe = \"bin/demo.exe\"\n"
            "args = [\"-x\", \"y\"]\n"
            "\n"
            "[update]\n"
            "server = \"https://spiele.example\"\n");
}

TEST(ProjectManifestWriter, EveryTextReadsBackUnchanged) {
  // Leading line breaks, quotes of both kinds, backslashes (Windows paths),
  // control characters and non-ASCII text.
  const std::string texts[] = {"\nerste Zeile leer", "it's \"quoted\"", "C:\\Spiele\\Demo", "x'y\\z\n",
                               "tab\tdel\x7f nul-frei\x01",  "Grüße – Straße", "", "'''", "\"\"\""};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    ProjectManifest m;
    // The suffix keeps the id from being blank: the reader would replace a blank id with the slug
    // of the name, and the comparison would fail.
    m.id = text + "id";
    m.name = text;
    m.version = text;
    m.description = text;
    // PLAIN_KEY can stand bare in TOML, while keys made from texts with quotes, spaces or line
    // breaks must be quoted and escaped.
    LaunchTarget target{fs::path(text + "exe"), {text, text}, {{text + "k", text}, {"PLAIN_KEY", text}}, fs::path(text + "w")};
    m.launch.windows = target;
    m.launch.linux = target;
    m.update = UpdateSource{text};
    auto back = read_back(m);
    ASSERT_TRUE(back) << back.error().text() << "\n" << render_manifest(m);
    EXPECT_EQ(*back, m);
  }
}

TEST(ProjectManifestWriter, AbsentPartsAreLeftOut) {
  ProjectManifest m;
  m.id = "nur-name";
  m.name = "Nur Name";
  const std::string text = render_manifest(m);
  // Without a bracket there is neither a table header nor an args array.
  EXPECT_EQ(text.find('['), std::string::npos) << text;
  auto back = read_back(m);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m);
}

}  // namespace
}  // namespace ludorin
