/*
 * Checks the order in which a batch turns partial files into named objects: the test passes in the
 * flush as a callback, adds entries, then calls publish. The callback either records the paths it
 * receives and succeeds, or returns an error, and the tests then compare what lies in the folder
 * under partial and object names.
 */
#include "download/object_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "download/object_store.h"
#include "support/temp_dir.h"
#include "transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAre;

class ObjectBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    // The partials hold one byte, not the 100 the entries were built from, so publish is expected
    // to name them without checking their content.
    for (const FileEntry& entry : {first, second}) test::write_text(partial_path(folder, entry), "x");
    // Another program's file in the same folder is none of the batch's business.
    test::write_text(folder / "fremd.txt", "y");
  }

  test::TempDir dir;
  fs::path folder = dir / "downloads" / "spiel";
  FileEntry first = test::entry_for("a.bin", test::object_bytes(100, 1));
  FileEntry second = test::entry_for("b.bin", test::object_bytes(100, 2));
  // One element per flush call, so its size counts the flushes.
  std::vector<std::vector<fs::path>> flushed;
};

// Exactly the batch's partial files are flushed, all before any of them
// gets its object name.
TEST_F(ObjectBatchTest, FlushesItsPartialFilesBeforeAnyObjectNameAppears) {
  ObjectBatch batch(folder, [&](const std::vector<fs::path>& files) -> Status {
    flushed.push_back(files);
    // Checked inside the callback, since after publish returns both names exist and the order
    // can't be seen.
    for (const FileEntry& entry : {first, second}) EXPECT_FALSE(fs::exists(object_path(folder, entry)));
    return {};
  });
  batch.add(first);
  batch.add(second);
  batch.add(first);  // the same content twice is one object

  ASSERT_TRUE(batch.publish());
  ASSERT_EQ(flushed.size(), 1u);
  EXPECT_THAT(flushed[0], UnorderedElementsAre(partial_path(folder, first), partial_path(folder, second)));
  for (const FileEntry& entry : {first, second}) EXPECT_TRUE(fs::exists(object_path(folder, entry)));
  EXPECT_TRUE(batch.empty());
  ASSERT_TRUE(batch.publish()) << "an empty batch flushes nothing";
  EXPECT_EQ(flushed.size(), 1u);
}

TEST_F(ObjectBatchTest, AFailedFlushNamesNoObjectAndKeepsThePartials) {
  ObjectBatch batch(folder, [](const std::vector<fs::path>&) -> Status { return fail(std::string("E/A-Fehler")); });
  batch.add(first);
  const Status published = batch.publish();
  ASSERT_FALSE(published);
  EXPECT_EQ(published.error().text(), "E/A-Fehler");
  EXPECT_FALSE(fs::exists(object_path(folder, first)));
  EXPECT_TRUE(fs::exists(partial_path(folder, first)));
  // A failed publish empties the batch too, so a retry has to add the entries again.
  EXPECT_TRUE(batch.empty());
}

}  // namespace
}  // namespace ludorin
