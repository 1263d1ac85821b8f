/*
 * Checks how judge_update rates a release against the installed version and against what the same
 * server delivered before. The memory of earlier releases lives in a file below a DataDir, keyed
 * by server text and then by release id, so the order of the checks inside a test matters: one
 * call records what a later one is compared with. The fixture gives each test a fresh directory
 * and a fixed clock. The last test covers the separate step that drops outdated statuses after a
 * rescan.
 */
#include "server/releases_seen.h"

#include <gtest/gtest.h>

#include "server/update_status.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

Release release(const std::string& id, const std::string& version, std::uint64_t published_at = 0) {
  Release r;
  r.id = id;
  r.name = "Demo";
  r.version = version;
  r.published_at = published_at;
  return r;
}

class ReleasesSeenTest : public ::testing::Test {
 protected:
  // The clock and the stale limit are read from the fixture at each call, so a test can change
  // them between two checks.
  UpdateStatus check(const std::string& server, const Release& r, const std::string& installed = "1.0") {
    return judge_update({server, installed, &data, now, stale_days}, r);
  }
  test::TempDir dir;
  // Must stay declared after dir, because members are initialised in declaration order and this
  // path is built from it.
  const DataDir data{dir / "data"};
  std::uint64_t now = 1'700'000'000;
  std::uint64_t stale_days = 0;
};

TEST_F(ReleasesSeenTest, AReplayedOlderSignedReleaseIsRefusedAsAnUpdate) {
  EXPECT_EQ(check("https://a", release("demo", "1.2", 500)).kind, UpdateStatus::Kind::Available);
  // The server (or whoever answers in its place) now serves 1.1 again.
  const UpdateStatus replayed = check("https://a", release("demo", "1.1", 400));
  EXPECT_EQ(replayed.kind, UpdateStatus::Kind::OlderThanSeen);
  EXPECT_EQ(replayed.error, "Server liefert eine ältere Version als zuvor (1.1)");
  EXPECT_FALSE(replayed.release);
  // The memory is per server text and survives the process.
  EXPECT_EQ(check("https://b", release("demo", "1.1", 400)).kind, UpdateStatus::Kind::Available);
  const auto seen = parse_releases_seen(test::read_text(data.releases_seen_path()));
  ASSERT_TRUE(seen);
  // The refused 1.1 has not overwritten the record: 1.2 with time 500 is still the mark that later
  // answers have to reach.
  EXPECT_EQ(seen->at("https://a").at("demo"), (SeenRelease{"1.2", 500}));
  // The same version published earlier is older too; newer ones move on.
  EXPECT_EQ(check("https://a", release("demo", "1.2", 499)).kind, UpdateStatus::Kind::OlderThanSeen);
  EXPECT_EQ(check("https://a", release("demo", "1.3", 600)).kind, UpdateStatus::Kind::Available);
  // This very release was accepted at the start of the test. It is refused now because 1.3 has
  // moved the mark.
  EXPECT_EQ(check("https://a", release("demo", "1.2", 500)).kind, UpdateStatus::Kind::OlderThanSeen);
}

TEST_F(ReleasesSeenTest, FailuresAndReleasesNotNewerThanTheInstalledOne) {
  EXPECT_EQ(judge_update({"s", "1.0", &data}, fail(std::string("weg"))).error, "weg");
  // An up-to-date answer is recorded as well. That is why 0.9 on the next line counts as older
  // than seen, not merely as not newer than the installed 1.0.
  EXPECT_EQ(check("s", release("demo", "1.0.0")).kind, UpdateStatus::Kind::UpToDate);
  EXPECT_EQ(check("s", release("demo", "0.9")).kind, UpdateStatus::Kind::OlderThanSeen);
  // No data directory is passed here, so there is no memory to consult and 0.9 is compared with
  // the installed version alone.
  EXPECT_EQ(judge_update({"t", "1.0"}, release("demo", "0.9")).kind, UpdateStatus::Kind::UpToDate);
}

TEST_F(ReleasesSeenTest, AStaleReleaseWarnsOnlyWhenAskedTo) {
  const std::uint64_t day = 86'400;
  EXPECT_EQ(check("s", release("demo", "1.1", now - 40 * day)).warning, "");
  // The limit is exclusive: an age of 40 days exceeds 30 and warns, an age of exactly 30 days does
  // not. With the fixture's 0 the same 40 days gave no warning.
  stale_days = 30;
  EXPECT_EQ(check("s", release("demo", "1.1", now - 40 * day)).warning,
            "Neueste Version des Servers ist 40 Tage alt – der Server hängt vielleicht");
  EXPECT_EQ(check("s", release("demo", "1.1", now - 30 * day)).warning, "");
  EXPECT_EQ(check("s", release("demo", "1.1", 0)).warning, "");  // no time given
}

TEST_F(ReleasesSeenTest, AnUnreadableMemoryIsKeptAsBrokenAndStartsAfresh) {
  test::write_text(data.releases_seen_path(), "{kaputt");
  EXPECT_EQ(check("s", release("demo", "1.1")).kind, UpdateStatus::Kind::Available);
  // The += appends to the file name itself; /= would name a child of the file instead.
  EXPECT_EQ(test::read_text(fs::path(data.releases_seen_path()) += ".broken"), "{kaputt");
  EXPECT_TRUE(parse_releases_seen(test::read_text(data.releases_seen_path())));
}

TEST(UpdateStatuses, ARescanDropsTheStatusOfEveryEntryWhoseVersionChanged) {
  std::map<std::string, UpdateStatus> statuses{{"gleich", {UpdateStatus::Kind::UpToDate}},
                                               {"neu", {UpdateStatus::Kind::Available}},
                                               {"weg", {UpdateStatus::Kind::Available}},
                                               {"zurück", {UpdateStatus::Kind::UpToDate}}};
  // The second argument holds the versions before the rescan, the third those after it. A change
  // in either direction drops the status, as 1 to 2 and 2 to 1 do here, and so does an entry that
  // is gone.
  drop_changed_statuses(statuses, {{"gleich", "1"}, {"neu", "1"}, {"weg", "1"}, {"zurück", "2"}},
                        {{"gleich", "1"}, {"neu", "2"}, {"zurück", "1"}});
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_TRUE(statuses.contains("gleich"));
}

}  // namespace
}  // namespace ludorin
