// The reader on Windows refuses what lands on one file or a device there.
#include <gtest/gtest.h>

#include <string>

#include "server/release.h"

namespace ludorin {
namespace {

// The two names are pasted into the JSON unescaped, so they must not contain quotes or
// backslashes. The program file is listed first and stays the same, which leaves these names as
// the only variable.
std::string release_text(const std::string& first, const std::string& second) {
  const std::string digest(64, 'a');
  return R"({"id":"spiel","name":"Spiel","version":"1","platforms":{"windows":{"exe":"Spiel.exe","files":[
    {"path":"Spiel.exe","size":1,"sha256":")" + digest + R"("},
    {"path":")" + first + R"(","size":1,"sha256":")" + digest + R"("},
    {"path":")" + second + R"(","size":1,"sha256":")" + digest + R"("}]}}})";
}

TEST(WindowsReleaseReader, RefusesCaseOnlyTwinsAndDeviceNames) {
  struct Case {
    std::string first, second, error;
  };
  // The twins are reported in listed order with their own spelling. A device name counts below a
  // folder and with an extension, as in daten/nul.txt, and also when it comes after a harmless
  // name.
  const Case cases[] = {
      {"Daten/Karte.pak", "daten/KARTE.pak",
       "Pfade im Release benennen unter Windows dieselbe Datei: Daten/Karte.pak und daten/KARTE.pak"},
      {"daten/nul.txt", "daten/b", "Gerätename im Release-Pfad: daten/nul.txt"},
      {"a", "CON", "Gerätename im Release-Pfad: CON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    auto release = parse_release(release_text(c.first, c.second));
    ASSERT_FALSE(release);
    EXPECT_EQ(release.error().text(), c.error);
  }
  // The same frame with two distinct names is accepted, so the refusals above come from the names.
  EXPECT_TRUE(parse_release(release_text("daten/a", "daten/b")));
}

}  // namespace
}  // namespace ludorin
