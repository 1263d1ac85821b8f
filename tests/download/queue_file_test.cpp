/*
 * Checks the download queue's file format and the rules for sharing the file between writers.
 * Rendering and parsing are tested on strings alone, reading and writing on a data directory
 * inside a temporary one, and merging on plain lists. Jobs are mostly compared whole, so a field
 * that is lost or changed fails the test.
 */
#include "download/queue_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

// Everything but the id, state and error is fixed or follows from the id, so two calls with the
// same arguments compare equal.
QueuedJob job(std::string id, QueuedState state, std::string error = {}) {
  return QueuedJob{id, "Spiel " + id, "1.2", "https://srv.example/ludorin", "/home/anna/Spiele", true, state,
                   std::move(error)};
}

TEST(QueueFile, EveryStateWrittenAndReadBack) {
  // Job d brings what the helper does not: quotes, backslashes, non-ASCII letters, an empty
  // version and a false flag.
  const std::vector<QueuedJob> jobs{job("a", QueuedState::Waiting), job("b", QueuedState::Paused),
                                    job("c", QueuedState::Failed, "Server nicht erreichbar: Timeout"),
                                    QueuedJob{"d", "Grüße \"x\"", "", "D:\\Spiele", "C:\\Ü", false,
                                              QueuedState::Waiting, ""}};
  const std::string text = render_queue(jobs);
  auto read = parse_queue(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, jobs);
  EXPECT_EQ(render_queue({}), "{\n  \"jobs\": []\n}");
}

TEST(QueueFile, RefusesWhatItCannotUse) {
  // Each error is a fragment looked up in the message. The second text has every other field
  // filled in, so only its state can be refused; the third is a complete document followed by a
  // stray character.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"jobs": [{"id": "a"}]})", "missing field `name`"},
      {R"({"jobs": [{"id":"a","name":"A","version":"1","server":"s","install_dir":"d","keep_previous":false,)"
       R"("state":"running"}]})",
       "unknown variant `running`"},
      {R"({"jobs": []} x)", "line 1"},
      {R"({})", "missing field `jobs`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = parse_queue(c.text);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().text().find(c.error), std::string::npos) << read.error().text();
  }
}

TEST(QueueFile, UnreadableFileStartsEmptyAndIsKeptAsBroken) {
  test::TempDir dir;
  const DataDir data(dir / "data");
  test::write_text(data.queue_path(), "{kaputt");
  auto loaded = read_queue(data);
  EXPECT_TRUE(loaded.value.empty());
  ASSERT_TRUE(loaded.problem);

  ASSERT_TRUE(write_queue(data, {"a"}, {job("a", QueuedState::Waiting)}));
  // += extends the file name itself, where /= would add a directory level.
  EXPECT_EQ(test::read_text(fs::path(data.queue_path()) += ".broken"), "{kaputt");
  auto again = read_queue(data);
  EXPECT_FALSE(again.problem);
  EXPECT_EQ(again.value, std::vector<QueuedJob>{job("a", QueuedState::Waiting)});
}

TEST(QueueFile, MissingFileIsAnEmptyQueue) {
  test::TempDir dir;
  auto loaded = read_queue(DataDir(dir / "data"));
  EXPECT_TRUE(loaded.value.empty());
  EXPECT_FALSE(loaded.problem);
}

// The window and the tool write the same file: each replaces only its own
// ids' records and keeps the other's where they stand.
TEST(QueueFile, EachWriterReplacesOnlyItsOwnRecords) {
  test::TempDir dir;
  const DataDir data(dir / "data");
  ASSERT_TRUE(write_queue(data, {"a", "b"}, {job("a", QueuedState::Waiting), job("b", QueuedState::Paused)}));
  ASSERT_TRUE(write_queue(data, {"c"}, {job("c", QueuedState::Waiting)}));
  // The first writer's job b ends; a stays.
  ASSERT_TRUE(write_queue(data, {"a", "b"}, {job("a", QueuedState::Waiting)}));
  auto read = read_queue(data);
  std::vector<std::string> ids;
  for (const auto& j : read.value) ids.push_back(j.id);
  // b is among the writer's ids but not among its records, so it goes; c is not among those ids,
  // so it stays.
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "c"}));
  // The tool's job c ends: only a is left.
  ASSERT_TRUE(write_queue(data, {"c"}, {}));
  EXPECT_EQ(read_queue(data).value, std::vector<QueuedJob>{job("a", QueuedState::Waiting)});
}

// The own records land where the first of them stood, in their new order: x, a, y, b with b, a
// written back becomes x, b, a, y. The old place of b after y is given up.
TEST(QueueFile, MergeKeepsTheOwnBlockWhereItStood) {
  const auto merged = merge_queue({job("x", QueuedState::Waiting), job("a", QueuedState::Waiting),
                                   job("y", QueuedState::Paused), job("b", QueuedState::Waiting)},
                                  {"a", "b"}, {job("b", QueuedState::Waiting), job("a", QueuedState::Failed, "f")});
  std::vector<std::string> ids;
  for (const auto& j : merged) ids.push_back(j.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"x", "b", "a", "y"}));
}

}  // namespace
}  // namespace ludorin
