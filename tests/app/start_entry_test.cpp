// Hand-added entries removed from App, and what is saved.
#include <gtest/gtest.h>

#include <string>

#include "app/start_entry_fixture.h"
#include "core/paths.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::StartEntryTest;

// The entry removed is also the selected one, so the test covers the list, the selection, the
// newly started scan and the saved file together.
TEST_F(StartEntryTest, RemovingAHandAddedEntry) {
  app_->services().config.manual_entries = {{"a", "A", "/bin/a", {}, true}, {"b", "B", "/bin/b", {}, false}};
  app_->library().view_state().selected = "a";
  app_->library().remove_manual_entry("a");
  EXPECT_EQ(app_->services().config.manual_entries.size(), 1u);
  EXPECT_EQ(app_->services().config.manual_entries[0].id, "b");
  EXPECT_FALSE(app_->library().view_state().selected);
  EXPECT_TRUE(app_->library().scan_running());
  EXPECT_TRUE(notices().empty());
  // Reads the settings back from disk and parses them again, so the comparison below shows that
  // the removal reached the file and not just the config in memory.
  auto saved = parse_config(read_text(app_->services().data_dir.config_path()), app_->services().data_dir.root());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->manual_entries, app_->services().config.manual_entries);
}

// A failed save does not bring the entry back: list and selection change as in the test above, and
// the user gets a single notice.
TEST_F(StartEntryTest, RemovalStandsWhenTheSaveFails) {
  // A folder where the settings file belongs makes the final rename fail.
  fs::create_directories(app_->services().data_dir.config_path() / "blocker");
  app_->services().config.manual_entries = {{"a", "A", "/bin/a", {}, true}};
  app_->library().view_state().selected = "a";
  app_->library().remove_manual_entry("a");
  EXPECT_TRUE(app_->services().config.manual_entries.empty());
  EXPECT_FALSE(app_->library().view_state().selected);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_TRUE(notices()[0].text.starts_with("Einstellungen nicht gespeichert: ")) << notices()[0].text;
  // Longer than the bare prefix, so some reason must follow it.
  EXPECT_GT(notices()[0].text.size(), std::string("Einstellungen nicht gespeichert: ").size());
}

}  // namespace
}  // namespace ludorin
