/*
 * Checks how the state is rendered as JSON, parsed back, changed in memory, stored and merged. The
 * layout tests compare rendered text and feed it to the parser again; the change tests work on a
 * State without touching the disk. The fixture tests go through load_state and save_state on
 * state.json, where the DataDir carries the mark for a file that was disregarded. The merge tests
 * deal with two holders of one file: a save may add the other's changes to the State passed in.
 */
#include "core/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/data_home.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// Byte count and finish time are fixed, so a test varies just the name, the duration and the
// outcome.
DownloadRecord record(std::string name, double seconds, bool ok = true) {
  return DownloadRecord{std::move(name), 10, seconds, 1700000000, ok};
}

TEST(StateLayout, Empty) {
  EXPECT_EQ(render_state(State{}),
            "{\n"
            "  \"play\": {},\n"
            "  \"total_downloaded\": 0,\n"
            "  \"history\": []\n"
            "}");
}

TEST(StateLayout, OneEntryAndRecords) {
  State s;
  s.play["doom"] = PlayStats{3600, 1700000000, 4};
  // The largest 64-bit value has to stay an integer all the way: a detour through double would
  // round it up to 18446744073709551616, which no longer fits.
  s.total_downloaded = 18446744073709551615ull;
  // The four durations pin the number format: 2.5 as it is, 3.0 with its fraction kept, 1e21 with
  // an exponent and 0.1 without surplus digits.
  s.history = {record("A", 2.5), record("B", 3.0, false), record("C", 1e21), record("D", 0.1)};
  EXPECT_EQ(render_state(s),
            "{\n"
            "  \"play\": {\n"
            "    \"doom\": {\n"
            "      \"seconds\": 3600,\n"
            "      \"last_played\": 1700000000,\n"
            "      \"launches\": 4\n"
            "    }\n"
            "  },\n"
            "  \"total_downloaded\": 18446744073709551615,\n"
            "  \"history\": [\n"
            "    {\n"
            "      \"name\": \"A\",\n"
            "      \"bytes\": 10,\n"
            "      \"seconds\": 2.5,\n"
            "      \"finished_at\": 1700000000,\n"
            "      \"ok\": true\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"B\",\n"
            "      \"bytes\": 10,\n"
            "      \"seconds\": 3.0,\n"
            "      \"finished_at\": 1700000000,\n"
            "      \"ok\": false\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"C\",\n"
            "      \"bytes\": 10,\n"
            "      \"seconds\": 1e21,\n"
            "      \"finished_at\": 1700000000,\n"
            "      \"ok\": true\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"D\",\n"
            "      \"bytes\": 10,\n"
            "      \"seconds\": 0.1,\n"
            "      \"finished_at\": 1700000000,\n"
            "      \"ok\": true\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(parse_state(render_state(s)).value(), s);
}

TEST(StateLayout, StringsAreEscaped) {
  State s;
  s.play["say \"hi\" \\ caf\xc3\xa9"] = PlayStats{1, 2, 3};
  // The length is given because the text holds a zero byte; built from the bare literal, the
  // string would end before it and lose the final x.
  s.history = {record(std::string("tab\tnl\ncr\r\x01\x1f end\0x", 18), 1.0)};
  const std::string text = render_state(s);
  EXPECT_NE(text.find(R"("say \"hi\" \\ café": {)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("name": "tab\tnl\ncr\r\u0001\u001F end\u0000x",)"), std::string::npos) << text;
  EXPECT_EQ(parse_state(text).value(), s);
}

// The seconds of a record are written in the shortest form that reads back
// to the same value.
TEST(StateLayout, SecondsReadBackExactly) {
  // The hard cases are a third, the smallest subnormal (5e-324), the largest finite double, and
  // 0.30000000000000004, which would read back as 0.3 if it were cut to 16 digits.
  for (double d : {0.0, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308, 0.30000000000000004}) {
    State s;
    s.history = {record("x", d)};
    EXPECT_EQ(parse_state(render_state(s)).value().history.front().seconds, d) << render_state(s);
  }
}

// A non-finite duration cannot be written as JSON; it must not break the file.
TEST(StateLayout, NonFiniteSecondsStillGiveAReadableFile) {
  State s;
  s.history = {record("nan", std::nan("")), record("inf", std::numeric_limits<double>::infinity())};
  auto back = parse_state(render_state(s));
  ASSERT_TRUE(back.has_value()) << render_state(s);
  // Just the number of records is pinned; what stands in for the two durations is left open.
  EXPECT_EQ(back->history.size(), 2u);
}

// Invalid UTF-8 in a name would make the whole file unreadable; the bad
// bytes are written as U+FFFD and everything else survives.
TEST(StateLayout, InvalidUtf8NamesStillGiveAReadableFile) {
  State s;
  s.play["caf\xe9"] = PlayStats{1, 2, 3};
  s.history = {record("x\xff\xfey", 1.0)};
  s.total_downloaded = 5;
  auto back = parse_state(render_state(s));
  ASSERT_TRUE(back.has_value()) << back.error().text();
  // The lone Latin-1 byte E9 comes back as EF BF BD, the UTF-8 form of U+FFFD, so the key read
  // differs from the key saved.
  EXPECT_EQ(back->play.at("caf\xef\xbf\xbd"), (PlayStats{1, 2, 3}));
  // The ends of the name are checked, not how many replacement characters stand for the two bad
  // bytes between them.
  EXPECT_EQ(back->history.front().name.substr(0, 1), "x");
  EXPECT_EQ(back->history.front().name.back(), 'y');
  EXPECT_EQ(back->total_downloaded, 5u);
}

TEST(StateReading, AbsentKeysAreEmpty) {
  for (const char* text : {"{}", " \n{ }\n ", R"({"play": {}})", R"({"history": []})"}) {
    auto s = parse_state(text);
    ASSERT_TRUE(s.has_value()) << text;
    EXPECT_EQ(*s, State{}) << text;
  }
}

// Unknown values are skipped whole, nested ones included, so the "play" inside "extra" must not be
// taken for the top-level key. The input also shows that keys may come in a different order than
// they are written, and that a record's seconds may be an integer.
TEST(StateReading, UnknownKeysAreIgnoredAtEveryLevel) {
  auto s = parse_state(R"({
    "version": 7,
    "play": {"a": {"seconds": 1, "colour": [1, {"x": null}], "last_played": 2, "launches": 3}},
    "extra": {"play": "not this one"},
    "history": [{"name": "n", "bytes": 1, "seconds": 2, "finished_at": 3, "ok": false, "speed": -1.5}],
    "total_downloaded": 4
  })");
  ASSERT_TRUE(s.has_value()) << s.error().text();
  State expected;
  expected.play["a"] = PlayStats{1, 2, 3};
  expected.total_downloaded = 4;
  expected.history = {DownloadRecord{"n", 1, 2.0, 3, false}};
  EXPECT_EQ(*s, expected);
}

// One flaw rejects the whole text. Entries and records need their fields, although top-level keys
// may be absent. A repeated known key is refused even if both values agree. Counters and times
// must be written as non-negative integers in range: 2.0 and 1e3 fail despite being whole, and
// 18446744073709551616 is one past the largest value. After the closing brace nothing but white
// space may follow, and a zero byte does not count as that.
TEST(StateReading, Rejections) {
  const std::string cases[] = {
      R"({"history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 3}]})",  // no ok
      R"({"history": [{"bytes": 1, "seconds": 2.0, "finished_at": 3, "ok": true}]})",   // no name
      R"({"play": {"a": {"seconds": 1, "last_played": 2}}})",                           // no launches
      R"({"total_downloaded": 1, "total_downloaded": 1})",
      R"({"play": {}, "play": {}})",
      R"({"history": [], "history": []})",
      R"({"play": {"a": {"seconds": 1, "seconds": 1, "last_played": 2, "launches": 3}}})",
      R"({"history": [{"name": "n", "name": "m", "bytes": 1, "seconds": 2.0, "finished_at": 3, "ok": true}]})",
      R"({"play": []})",
      R"({"play": null})",
      R"({"play": {"a": 5}})",
      R"({"play": {"a": {"seconds": "1", "last_played": 2, "launches": 3}}})",
      R"({"play": {"a": {"seconds": -1, "last_played": 2, "launches": 3}}})",
      R"({"play": {"a": {"seconds": 1.5, "last_played": 2, "launches": 3}}})",
      R"({"play": {"a": {"seconds": 1, "last_played": 2.0, "launches": 3}}})",
      R"({"total_downloaded": "5"})",
      R"({"total_downloaded": -1})",
      R"({"total_downloaded": 1.5})",
      R"({"total_downloaded": 1e3})",
      R"({"total_downloaded": 18446744073709551616})",
      R"({"total_downloaded": null})",
      R"({"history": {}})",
      R"({"history": [1]})",
      R"({"history": [{"name": 5, "bytes": 1, "seconds": 2.0, "finished_at": 3, "ok": true}]})",
      R"({"history": [{"name": "n", "bytes": -1, "seconds": 2.0, "finished_at": 3, "ok": true}]})",
      R"({"history": [{"name": "n", "bytes": 1, "seconds": "2", "finished_at": 3, "ok": true}]})",
      R"({"history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 0.5, "ok": true}]})",
      R"({"history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 3, "ok": 1}]})",
      R"({} {})",
      R"({}x)",
      "{}\n\n,",
      std::string("{}\0", 3),
      std::string("{}\n\0\n", 5),
      "{\"play\": {\"caf\xe9\": {\"seconds\": 1, \"last_played\": 2, \"launches\": 3}}}",
      "{\"history\": [{\"name\": \"\xc0\xaf\", \"bytes\": 1, \"seconds\": 2.0, \"finished_at\": 3, \"ok\": true}]}",
      "",
      "   ",
      "[]",
      "null",
      "{",
      R"({"play": {},})",
      "\xef\xbb\xbf{}",  // a byte-order mark is not white space
  };
  for (const std::string& text : cases) EXPECT_FALSE(parse_state(text).has_value()) << text;
}

// A start counts a launch and sets last_played but leaves the seconds alone; an exit adds the
// seconds and moves last_played without counting a launch. Hence 90 seconds from 2000 give {90,
// 2090, 2}.
TEST(StateChanges, FirstStartCreatesTheStatistics) {
  State s;
  record_start(s, "doom", 1000);
  EXPECT_EQ(s.play.at("doom"), (PlayStats{0, 1000, 1}));
  record_start(s, "doom", 2000);
  EXPECT_EQ(s.play.at("doom"), (PlayStats{0, 2000, 2}));
  record_exit(s, "doom", 90, 2090);
  EXPECT_EQ(s.play.at("doom"), (PlayStats{90, 2090, 2}));
  record_exit(s, "doom", 0, 2100);  // a run shorter than a second
  EXPECT_EQ(s.play.at("doom"), (PlayStats{90, 2100, 2}));
}

// Sums are clamped instead of wrapping: max - 10 plus 11 would wrap to 0 but stays at max, and a
// launch count already at max does not move. last_played is a time, not a sum, and is still
// replaced.
TEST(StateChanges, CountersStopAtTheLargestValue) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  State s;
  s.play["doom"] = PlayStats{max - 10, 1, max};
  record_start(s, "doom", 2);
  EXPECT_EQ(s.play.at("doom"), (PlayStats{max - 10, 2, max}));
  record_exit(s, "doom", 11, 3);
  EXPECT_EQ(s.play.at("doom"), (PlayStats{max, 3, max}));
  record_exit(s, "doom", max, 4);
  EXPECT_EQ(s.play.at("doom"), (PlayStats{max, 4, max}));
}

TEST(StateChanges, ExitWithoutStatisticsCreatesThem) {
  State s;
  record_exit(s, "new", 5, 77);
  // No launch is made up for a start that was not recorded.
  EXPECT_EQ(s.play.at("new"), (PlayStats{5, 77, 0}));
}

TEST(StateChanges, HistoryKeepsTheNewest200) {
  State s;
  for (int i = 0; i < 200; ++i) append_history(s, record(std::to_string(i), 1.0));
  ASSERT_EQ(s.history.size(), 200u);
  EXPECT_EQ(s.history.front().name, "0");
  append_history(s, record("200", 1.0));
  ASSERT_EQ(s.history.size(), 200u);
  EXPECT_EQ(s.history.front().name, "1");
  EXPECT_EQ(s.history.back().name, "200");
}

// A longer history (from an edited file) is cut down at the next append.
TEST(StateChanges, OverlongHistoryIsCutAtTheNextAppend) {
  State s;
  // push_back goes past the limit that append_history enforces. With the append there are 251
  // records, so the oldest 51, "0" to "50", have to go in one step.
  for (int i = 0; i < 250; ++i) s.history.push_back(record(std::to_string(i), 1.0));
  append_history(s, record("250", 1.0));
  ASSERT_EQ(s.history.size(), 200u);
  EXPECT_EQ(s.history.front().name, "51");
  EXPECT_EQ(s.history.back().name, "250");
}

class StateFile : public test::DataHomeTest {
 protected:
  fs::path file() const { return home.data_dir() / "state.json"; }
};

TEST_F(StateFile, MissingOrUnreadableGivesEmptyState) {
  EXPECT_EQ(load_state(dir), State{});
  // A directory in the file's place exists but cannot be read as a file. Neither this nor a
  // missing file sets the mark, unlike content that was read and found unusable.
  fs::create_directories(file());
  EXPECT_EQ(load_state(dir), State{});
  EXPECT_FALSE(dir.disregarded_state().pending());
}

TEST_F(StateFile, UnusableFileGivesEmptyState) {
  // The total is valid, but the record lacks "ok". Nothing is salvaged: the 5 is dropped along
  // with the record.
  write_text(file(), R"({"total_downloaded": 5, "history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 3}]})");
  EXPECT_EQ(load_state(dir), State{});
  EXPECT_TRUE(dir.disregarded_state().pending());
}

TEST_F(StateFile, FileNeverHoldsMoreThan200Records) {
  // A full history built in memory: saving it after every record would only
  // add 200 flushes to the disk.
  State s;
  for (int i = 0; i < 200; ++i) append_history(s, record(std::to_string(i), 0.5));
  ASSERT_TRUE(save_state(dir, s).has_value());
  append_history(s, record("200", 0.5));
  ASSERT_TRUE(save_state(dir, s).has_value());
  const State back = load_state(dir);
  ASSERT_EQ(back.history.size(), 200u);
  EXPECT_EQ(back.history.front().name, "1");
  // The trimmed record must not come back from the file saved before, neither on disk nor in
  // memory.
  EXPECT_EQ(back, s);
}

// Statistics of an entry that is no longer in the library stay in the file.
TEST_F(StateFile, UnknownEntryIsWrittenBackUnchanged) {
  write_text(file(), R"({"play": {"gone": {"seconds": 42, "last_played": 7, "launches": 3}}})");
  State s = load_state(dir);
  // The change is made to the loaded state, so "gone" has to survive parsing, an unrelated update
  // and rendering.
  record_start(s, "doom", 100);
  ASSERT_TRUE(save_state(dir, s).has_value());
  const State back = load_state(dir);
  EXPECT_EQ(back.play.at("gone"), (PlayStats{42, 7, 3}));
  EXPECT_EQ(back.play.at("doom"), (PlayStats{0, 100, 1}));
  EXPECT_EQ(back.play.size(), 2u);
}

TEST_F(StateFile, SaveWritesTheRenderedText) {
  State s;
  s.play["a"] = PlayStats{1, 2, 3};
  s.total_downloaded = 9;
  append_history(s, record("x", 2.5));
  ASSERT_TRUE(save_state(dir, s).has_value());
  // An exact comparison: a trailing newline added by the save would fail here.
  EXPECT_EQ(read_text(file()), render_state(s));
  EXPECT_EQ(load_state(dir), s);
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// A cancelled job and one that found part of its content in the object store
// say so in two keys of their own, written only when they tell something.
TEST(StateLayout, CancelledAndPartlyFetchedRecords) {
  State s;
  DownloadRecord cancelled = record("Halt", 1.0, false);
  cancelled.cancelled = true;
  DownloadRecord resumed = record("Weiter", 2.0);
  resumed.transferred = 4;
  s.history = {cancelled, resumed};
  const std::string text = render_state(s);
  // The needle runs from the comma after "ok" to the line break after the value, so it also proves
  // that "cancelled" is the record's last key and no "transferred" follows.
  EXPECT_NE(text.find("      \"ok\": false,\n      \"cancelled\": true\n"), std::string::npos) << text;
  EXPECT_NE(text.find("      \"ok\": true,\n      \"transferred\": 4\n"), std::string::npos) << text;
  // The search starts at the second record's name, since the first record does contain the key.
  EXPECT_EQ(text.find("cancelled", text.find("Weiter")), std::string::npos);
  EXPECT_EQ(parse_state(text).value(), s);
  // Files of earlier versions have neither key.
  const auto old = parse_state(R"({"history": [{"name": "n", "bytes": 1, "seconds": 2.0, "finished_at": 3, "ok": false}]})");
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->history.at(0).cancelled);
  EXPECT_FALSE(old->history.at(0).transferred);
}

class StateReasons : public test::DataHomeTest {};

TEST_F(StateReasons, ReadingNamesWhyAFileWasDisregarded) {
  write_text(home.data_dir() / "state.json", R"({"history": [{"name": "n"}]})");
  const Loaded<State> loaded = read_state(dir);
  EXPECT_EQ(loaded.value, State{});
  ASSERT_TRUE(loaded.problem);
  EXPECT_NE(loaded.problem->text().find("missing field"), std::string::npos) << loaded.problem->text();
  // A missing file is the normal case before the first save and gives no problem to report.
  fs::remove(home.data_dir() / "state.json");
  EXPECT_FALSE(read_state(dir).problem);
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// Like record, but with the finish time to choose, as the merge tests need records from different
// moments.
DownloadRecord finished(std::string name, std::uint64_t at) { return DownloadRecord{std::move(name), 10, 1.0, at, true}; }

// The window and ludorin-tool each keep the state in memory and save it
// now and then: a save keeps what the other process wrote since this one
// last read or wrote the file.
TEST(StateMerge, OutsideChangesAreAddedAsCountersAndNewRecords) {
  State base;
  base.play["doom"] = PlayStats{100, 50, 2};
  base.total_downloaded = 1000;
  base.history = {finished("A", 10)};

  State mine = base;  // this process played doom and downloaded C
  record_start(mine, "doom", 70);
  record_exit(mine, "doom", 30, 80);
  mine.total_downloaded += 10;
  append_history(mine, finished("C", 75));

  State disk = base;  // the other process downloaded B twice and played quake
  disk.total_downloaded += 20;
  // The two records are equal in every field. Both must survive, so the merge has to count equal
  // records rather than treat the second as already known.
  append_history(disk, finished("B", 60));
  append_history(disk, finished("B", 60));
  record_start(disk, "quake", 65);

  // What disk gained over base is added to mine. The total becomes 1010 + (1020 - 1000) = 1030;
  // adding the disk total itself would count the shared 1000 twice. For doom the disk gained
  // nothing, so mine stays as it was, and quake is new. The B records, finished at 60, end up
  // before C, finished at 75.
  merge_outside_changes(mine, base, disk);
  EXPECT_EQ(mine.play.at("doom"), (PlayStats{130, 80, 3}));
  EXPECT_EQ(mine.play.at("quake"), (PlayStats{0, 65, 1}));
  EXPECT_EQ(mine.total_downloaded, 1030u);
  std::vector<std::string> names;
  for (const auto& r : mine.history) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "B", "C"}));
}

TEST(StateMerge, ATrimmedHistoryOnDiskAddsOnlyItsNewRecords) {
  State base;
  for (std::uint64_t i = 0; i < kHistoryLimit; ++i) append_history(base, finished(std::to_string(i), i));
  State disk = base;
  append_history(disk, finished("neu", 1000));  // drops "0"
  State mine = base;
  // Compared with base, the disk lacks "0" and has "neu". Only "neu" may be added; taking the
  // shared records for new ones would push out older history.
  merge_outside_changes(mine, base, disk);
  ASSERT_EQ(mine.history.size(), kHistoryLimit);
  EXPECT_EQ(mine.history.front().name, "1");
  EXPECT_EQ(mine.history.back().name, "neu");
}

TEST_F(StateFile, TwoProcessesSavingInTurnKeepBothChanges) {
  const DataDir window(home.data_dir());
  const DataDir tool(home.data_dir());  // its own marks, as another process has
  // Both load before a file exists, so what one saves later is an outside change to the other.
  State shown = load_state(window);
  State tools = load_state(tool);

  append_history(tools, finished("Demo 1", 5));
  ASSERT_TRUE(save_state(tool, tools).has_value());
  record_start(shown, "doom", 7);
  ASSERT_TRUE(save_state(window, shown).has_value());
  ASSERT_EQ(shown.history.size(), 1u);  // merged into the window's memory too

  // This side has not loaded again since the window saved, so its memory knows nothing of doom.
  // Writing it out unmerged would erase the window's launch.
  append_history(tools, finished("Demo 2", 9));
  ASSERT_TRUE(save_state(tool, tools).has_value());
  const State back = load_state(DataDir(home.data_dir()));
  EXPECT_EQ(back.play.at("doom").launches, 1u);
  ASSERT_EQ(back.history.size(), 2u);
  EXPECT_EQ(back.history[1].name, "Demo 2");
}

}  // namespace
}  // namespace ludorin
