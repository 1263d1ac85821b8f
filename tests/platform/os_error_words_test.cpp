// The failures a user meets most are named in German before the system's
// own words; other failures keep the system's words alone.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "platform/error.h"

namespace ludorin {
namespace {

TEST(OsErrorWords, CommonClassesComeFirstInGerman) {
  const struct {
    int value;
    std::string words;
  } cases[] = {
      {ENOENT, "Datei oder Ordner nicht gefunden"},
      {ENOTDIR, "Datei oder Ordner nicht gefunden"},
      {EACCES, "Zugriff verweigert"},
      {EPERM, "Zugriff verweigert"},
      {ENOSPC, "Datenträger voll"},
  };
  for (const auto& c : cases) {
    const std::string system = std::generic_category().message(c.value);
    EXPECT_EQ(os_error_text(c.value), c.words + " (" + system + ", os error " + std::to_string(c.value) + ")");
  }
}

TEST(OsErrorWords, OtherFailuresKeepTheSystemsWords) {
  EXPECT_EQ(os_error_text(EIO), std::generic_category().message(EIO) + " (os error " + std::to_string(EIO) + ")");
}

}  // namespace
}  // namespace ludorin
