/*
 * Tests how one object gets from a server, over HTTP or from a plain folder, into the job folder.
 * The bytes go into a partial file, are checked against the entry's size and SHA-256, wait in an
 * ObjectBatch and get their final name when the batch is published. A test prepares a partial file
 * or a server that misbehaves, runs the fetch and then checks the files, the byte counters and the
 * ranges the server was asked for. Speed, repaints and the rate limit follow the rig's own clock,
 * so seconds of limited transfer can be checked exactly.
 */
#include "download/fetch_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "download/object_batch.h"
#include "download/object_source.h"
#include "download/object_store.h"
#include "object_server.h"
#include "support/os_texts.h"
#include "support/temp_dir.h"
#include "transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::ObjectServer;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::StartsWith;

// Calls fetch_object without a manager or worker threads, so the test itself creates the folder
// and publishes the batch. The batch is shared by the calls of one test.
class FetchObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder); }

  // The server text may be a URL or the path of a folder; tests use both.
  std::unique_ptr<DownloadJob> job_at(const std::string& server_text, const FileEntry& entry) {
    return std::make_unique<DownloadJob>(test::request_for("spiel", server_text, {entry}), 1);
  }
  // One run of the worker over this object: fetched, then made visible.
  Status fetch(DownloadJob& job, const FileEntry& entry) {
    Status fetched = fetch_object(rig.context, job, entry, folder, verified);
    // Publishes even when the fetch failed, as objects verified earlier still need their names.
    // The fetch error is reported first, and a publishing error only if the fetch went well.
    Status published = verified.publish();
    return fetched ? published : fetched;
  }

  // Uses the digest exactly as the entry spells it, capitals included.
  std::string object_target(const FileEntry& entry) const { return "/spiel/objects/" + entry.sha256; }
  fs::path object(const FileEntry& entry) const { return object_path(folder, entry); }
  fs::path partial(const FileEntry& entry) const { return partial_path(folder, entry); }

  test::TempDir dir;
  fs::path folder = dir / "downloads" / "spiel";
  test::TransferRig rig;
  // Built from folder, so it has to stay declared after it.
  ObjectBatch verified{folder};
};

TEST_F(FetchObjectTest, PartialOfTheFullSizeIsVerifiedWithoutAskingTheServer) {
  const std::string content = test::object_bytes(5000);
  const FileEntry entry = test::entry_for("daten/welt.pak", content);
  // This server has no files, so a request would fail. Success can only come from hashing the
  // partial file.
  ObjectServer server(ObjectServer::files({}));
  test::write_text(partial(entry), content);
  auto job = job_at(server.base_url(), entry);

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  EXPECT_FALSE(fs::exists(partial(entry)));
  EXPECT_TRUE(server.requests().empty());
}

// A verified object keeps its partial name until the batch is flushed and
// renamed; a run that ends before that (a crash) leaves a complete partial
// file, which the next run verifies without a request.
TEST_F(FetchObjectTest, VerifiedObjectWaitsInTheBatchAndSurvivesACrashBeforeItsRename) {
  const std::string content = test::object_bytes(300'000);
  const FileEntry entry = test::entry_for("daten/welt.pak", content);
  ObjectServer server(ObjectServer::files({{object_target(entry), content}}));
  auto job = job_at(server.base_url(), entry);

  // Calls fetch_object directly, since fetch() would publish the batch at once and the state in
  // between could not be seen.
  ASSERT_TRUE(fetch_object(rig.context, *job, entry, folder, verified));
  EXPECT_TRUE(verified.holds(entry));
  EXPECT_FALSE(fs::exists(object(entry)));
  EXPECT_EQ(test::read_text(partial(entry)), content);
  // Asked again in the same run (the same content twice): no second transfer.
  ASSERT_TRUE(fetch_object(rig.context, *job, entry, folder, verified));
  EXPECT_EQ(server.requests().size(), 1u);

  // A fresh batch knows nothing of the first one, like a new process after a crash. It has to
  // recognise the object by the complete partial file alone.
  ObjectBatch next_run(folder);
  ASSERT_TRUE(fetch_object(rig.context, *job, entry, folder, next_run));
  EXPECT_EQ(server.requests().size(), 1u);
  ASSERT_TRUE(next_run.publish());
  EXPECT_TRUE(next_run.empty());
  EXPECT_EQ(test::read_text(object(entry)), content);
  EXPECT_FALSE(fs::exists(partial(entry)));
}

TEST_F(FetchObjectTest, PublishingAnObjectWhosePartialVanishedFailsWithTheSystemsText) {
  const FileEntry entry = test::entry_for("a.bin", "inhalt");
  // Added without a partial file on disk, so publishing finds nothing to rename.
  verified.add(entry);
  auto published = verified.publish();
  ASSERT_FALSE(published);
  EXPECT_EQ(published.error().text(), test::missing_file_text());
  // The batch is empty after a failure too, so the entry does not come up again at the next
  // publish.
  EXPECT_TRUE(verified.empty());
}

TEST_F(FetchObjectTest, AnObjectAlreadyStoredIsNotRead) {
  const FileEntry entry = test::entry_for("a.bin", test::object_bytes(100));
  test::write_text(object(entry), "anything");  // counts as present by its name
  // There is no such server folder, so trying to fetch would fail.
  auto job = job_at((dir / "no-server").string(), entry);
  EXPECT_TRUE(fetch(*job, entry));
}

TEST_F(FetchObjectTest, RangeAnsweredWithTheWholeObjectStartsOverFromZeroOnce) {
  const std::string content = test::object_bytes(8000);
  const FileEntry entry = test::entry_for("a.bin", content);
  // Ignores the range and sends the whole object with status 200 each time.
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
    reply.head(200, static_cast<long long>(content.size()));
    reply.send(content);
  });
  test::write_text(partial(entry), content.substr(0, 1000));
  auto job = job_at(server.base_url(), entry);
  job->done_bytes = 1000;  // as the worker counts the partial file

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  // The partial's 1000 bytes dropped out of the count before the whole
  // object came in again.
  EXPECT_EQ(job->done_bytes.load(), 8000u);
  // Only the second reply counts. Had the body of the first one been counted too, this would be
  // more than 8000.
  EXPECT_EQ(rig.bytes_this_run.load(), 8000u);
  const auto requests = server.requests();
  // One request with the range and one without: the fetch starts over a single time.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].range, "bytes=1000-");
  EXPECT_EQ(requests[1].range, "");
}

TEST_F(FetchObjectTest, RangeRefusedAsNotSatisfiableStartsOverFromZero) {
  const std::string content = test::object_bytes(3000);
  const FileEntry entry = test::entry_for("a.bin", content);
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    if (!request.range.empty()) {
      // 416 says that the range cannot be served. No body follows, so the partial file has to be
      // given up and a second request made.
      reply.head(416, 0);
      return;
    }
    ObjectServer::serve(content, request, reply);
  });
  test::write_text(partial(entry), content.substr(0, 1000));
  auto job = job_at(server.base_url(), entry);

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FetchObjectTest, ShortBodyFailsAndTheNextAttemptContinuesFromThePartial) {
  const std::string content = test::object_bytes(4000);
  const FileEntry entry = test::entry_for("daten/kurz.bin", content);
  std::atomic<bool> cut_short{true};
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    if (cut_short) {
      // The head announces just the 1500 bytes that follow, so the reply is complete as far as
      // HTTP goes. The gap shows only against the entry's size of 4000.
      reply.head(200, 1500);
      reply.send(content.substr(0, 1500));
      return;
    }
    ObjectServer::serve(content, request, reply);
  });
  auto job = job_at(server.base_url(), entry);

  auto first = fetch(*job, entry);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().text(), "daten/kurz.bin: unvollständig (1500 von 4000 Byte)");
  // What has arrived is kept, and the second attempt asks for the bytes from 1500 on.
  EXPECT_EQ(fs::file_size(partial(entry)), 1500u);

  cut_short = false;
  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  EXPECT_EQ(server.requests().back().range, "bytes=1500-");
}

TEST_F(FetchObjectTest, DigestMismatchDeletesThePartialAndTheNextAttemptFetchesItWhole) {
  const std::string content = test::object_bytes(3000);
  const FileEntry entry = test::entry_for("spiel.exe", content);
  std::atomic<bool> corrupt{true};
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    // Both contents are 3000 bytes long, so the size check passes and only the digest can tell
    // them apart.
    ObjectServer::serve(corrupt ? test::object_bytes(3000, 2) : content, request, reply);
  });
  auto job = job_at(server.base_url(), entry);

  auto first = fetch(*job, entry);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().text(), "spiel.exe: Prüfsumme falsch, Datei wird beim nächsten Versuch neu geladen");
  // Continuing a file with wrong bytes could never give the right digest, so it is deleted and the
  // next request carries no range.
  EXPECT_FALSE(fs::exists(partial(entry)));
  EXPECT_FALSE(fs::exists(object(entry)));

  corrupt = false;
  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  EXPECT_EQ(server.requests().back().range, "");
}

TEST_F(FetchObjectTest, DigestInCapitalLettersMatchesToo) {
  const std::string content = test::object_bytes(300);
  FileEntry entry = test::entry_for("a.bin", content);
  // Done before the server and the job are made, so both use the capital spelling. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  for (char& c : entry.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ObjectServer server(ObjectServer::files({{object_target(entry), content}}));
  auto job = job_at(server.base_url(), entry);
  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
}

TEST_F(FetchObjectTest, PartialLongerThanTheObjectIsDeletedAndFetchedFromTheStart) {
  const std::string content = test::object_bytes(2000);
  const FileEntry entry = test::entry_for("a.bin", content);
  ObjectServer server(ObjectServer::files({{object_target(entry), content}}));
  // 2010 bytes cannot be the beginning of an object of 2000. That is seen without the server, so
  // the single request goes out with no range.
  test::write_text(partial(entry), test::object_bytes(2010, 3));
  auto job = job_at(server.base_url(), entry);

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].range, "");
}

// A server that never stops sending is cut off at the object's size: the
// disk never receives more.
TEST_F(FetchObjectTest, MoreBytesThanTheObjectHoldsEndTheTransferAtOnce) {
  const std::string content = test::object_bytes(1000);
  const FileEntry entry = test::entry_for("daten/klein.bin", content);
  ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
    reply.head(200, -1);
    const std::string block = test::object_bytes(65536);
    // Ends only when sending fails, which happens once the client has closed the connection. A
    // client that went on reading would keep the test here.
    while (reply.send(block)) {
    }
  });
  auto job = job_at(server.base_url(), entry);

  auto fetched = fetch(*job, entry);
  ASSERT_FALSE(fetched);
  // The number received depends on how the blocks arrive, so only the text around it is checked.
  EXPECT_THAT(fetched.error().text(),
              AllOf(StartsWith("daten/klein.bin: unvollständig ("), EndsWith(" von 1000 Byte)")));
  EXPECT_LE(fs::file_size(partial(entry)), 1000u);
  EXPECT_FALSE(fs::exists(object(entry)));
}

// The file is written behind the receiving thread, or, for an object that
// fits in one buffer, once it is all there: a stop that comes while bytes
// still wait in memory must leave every counted byte in the partial file,
// and the next run continues from exactly there.
TEST_F(FetchObjectTest, AStopMidStreamLeavesEveryCountedByteInThePartial) {
  // 2.5 of 6 MiB: not a whole number of buffers; 250 of 600 KiB: one buffer.
  for (const std::size_t size : {std::size_t{6} << 20, std::size_t{600} << 10}) {
    SCOPED_TRACE(size);
    const std::string content = test::object_bytes(size, static_cast<int>(size % 97));
    // Gives 2'621'440 of 6'291'456 bytes and 256'000 of 614'400, both without a remainder.
    const std::size_t before_stop = size * 5 / 12;
    const FileEntry entry = test::entry_for("daten/gross.pak", content);
    // The job needs the server's address and the handler needs the job, so the pointer is filled
    // in once both exist and before the first request.
    std::atomic<DownloadJob*> receiving{nullptr};
    ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
      if (!request.range.empty()) return ObjectServer::serve(content, request, reply);
      reply.head(200, static_cast<long long>(content.size()));
      if (!reply.send(std::string_view(content).substr(0, before_stop))) return;
      DownloadJob& job = *receiving.load();
      while (job.done_bytes.load() < before_stop) std::this_thread::yield();
      // Set only after the client has counted the whole first part, so the expected count is exact
      // and not a matter of timing.
      job.control = JobControl::Pause;
      // Sent after the pause, so a client that carried on would count or write more than
      // before_stop.
      reply.send(std::string_view(content).substr(before_stop));
    });
    auto job = job_at(server.base_url(), entry);
    receiving = job.get();

    // A stop is not an error. The fetch reports success, and the missing object shows that it did
    // not finish.
    ASSERT_TRUE(fetch(*job, entry));
    EXPECT_EQ(job->done_bytes.load(), before_stop);
    EXPECT_EQ(test::read_text(partial(entry)), content.substr(0, before_stop));

    // A job that is not set to Run writes nothing, so the second fetch would leave the partial
    // file as it is.
    job->control = JobControl::Run;
    ASSERT_TRUE(fetch(*job, entry));
    EXPECT_EQ(test::read_text(object(entry)), content);
    EXPECT_EQ(server.requests().back().range, "bytes=" + std::to_string(before_stop) + "-");
  }
}

TEST_F(FetchObjectTest, FolderServerContinuesFromTheSeekPosition) {
  const std::string content = test::object_bytes(200'000);
  const FileEntry entry = test::entry_for("a.bin", content);
  const fs::path server_folder = dir / "server";
  test::publish(server_folder, "spiel", content);
  test::write_text(partial(entry), content.substr(0, 70'000));
  auto job = job_at(server_folder.string(), entry);

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  // 200'000 bytes minus the 70'000 already in the partial file leave 130'000 to be read.
  EXPECT_EQ(rig.bytes_this_run.load(), 130'000u);
}

TEST_F(FetchObjectTest, FolderServerWithoutTheObjectFailsWithTheSystemsText) {
  const FileEntry entry = test::entry_for("a.bin", test::object_bytes(10));
  auto job = job_at((dir / "server").string(), entry);
  auto fetched = fetch(*job, entry);
  ASSERT_FALSE(fetched);
  // Not even the server's folder exists, so the system's text is the one for a missing folder, not
  // for a missing file.
  EXPECT_EQ(fetched.error().text(), test::missing_folder_text());
}

TEST_F(FetchObjectTest, SilentServerFailsWithAGermanMessageAndTheClientsCause) {
  const std::string content = test::object_bytes(10'000);
  const FileEntry entry = test::entry_for("a.bin", content);
  struct Case {
    const char* name;
    std::size_t sent;  // body bytes before the silence; none: no head either
    bool with_head;
  };
  for (const Case& c : {Case{"before the head", 0, false}, Case{"in the body", 4000, true}}) {
    SCOPED_TRACE(c.name);
    // Each case begins with an empty folder, so a partial file from the case before cannot turn
    // the request into a ranged one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    ObjectServer server([&](const ObjectServer::Request&, ObjectServer::Reply& reply) {
      if (c.with_head) {
        reply.head(200, static_cast<long long>(content.size()));
        reply.send(content.substr(0, c.sent));
      }
      reply.hold();
    });
    auto job = job_at(server.base_url(), entry);
    auto fetched = fetch(*job, entry);
    ASSERT_FALSE(fetched);
    // Without a head the request itself fails, and its error names the address. Once the body has
    // begun, the error comes from reading and has no address.
    const std::string cause = c.with_head ? "" : server.base_url() + object_target(entry) + ": ";
    EXPECT_EQ(fetched.error().text(),
              "Server sendet keine Daten mehr (200 ms): " + cause + "io: no data received for 200 ms");
    if (c.with_head) {
      // The 4000 bytes received before the silence stay for the next attempt.
      EXPECT_EQ(fs::file_size(partial(entry)), c.sent);
    }
  }
}

// Only a server that answers without the range makes the partial file
// worthless; any other failure leaves it for the next attempt.
TEST_F(FetchObjectTest, OtherFailuresWhileResumingKeepThePartial) {
  const std::string content = test::object_bytes(3000);
  const FileEntry entry = test::entry_for("a.bin", content);
  // Has no files and answers 404, which says nothing about the bytes already in the partial file.
  ObjectServer server(ObjectServer::files({}));
  test::write_text(partial(entry), content.substr(0, 1000));
  auto job = job_at(server.base_url(), entry);

  auto fetched = fetch(*job, entry);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().text(), server.base_url() + object_target(entry) + ": http status: 404");
  EXPECT_EQ(fs::file_size(partial(entry)), 1000u);
  // One request only: after a 404 the fetch does not try again from zero, as it does after a 200
  // or 416 to a ranged request.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(FetchObjectTest, StopsAfterTheChunkOnceTheJobIsNoLongerRun) {
  const std::string content = test::object_bytes(300'000);
  const FileEntry entry = test::entry_for("a.bin", content);
  const fs::path server_folder = dir / "server";
  test::publish(server_folder, "spiel", content);
  auto job = job_at(server_folder.string(), entry);
  // At 4 KiB/s the first read takes a second of the clock and repaints.
  rig.limit = 4096;
  // The repaint comes after the first read has been counted, so the pause takes effect between two
  // reads.
  rig.repaint = [&] { job->control = JobControl::Pause; };

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_FALSE(fs::exists(object(entry)));
  // Exactly one read of 4096 bytes has been written, and it stays in the partial file.
  EXPECT_EQ(fs::file_size(partial(entry)), 4096u);

  // Not running from the start: nothing more is written.
  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(fs::file_size(partial(entry)), 4096u);
}

// The clock moves only while a limited transfer waits, a second per read
// of 4096 bytes at 4 KiB/s: every read is a repaint and a speed window.
TEST_F(FetchObjectTest, RepaintsAndSpeedFollowTheClock) {
  // Five reads of 4096 bytes at 4096 bytes a second take five seconds, each long enough for a
  // repaint and for a new speed value.
  const std::string content = test::object_bytes(5 * 4096);
  const FileEntry entry = test::entry_for("a.bin", content);
  const fs::path server_folder = dir / "server";
  test::publish(server_folder, "spiel", content);
  auto job = job_at(server_folder.string(), entry);
  rig.limit = 4096;
  const auto start = rig.clock.mono();

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(rig.repaints.load(), 5);
  EXPECT_NEAR(job->speed(), 4096.0, 50.0);
  EXPECT_NEAR(std::chrono::duration<double>(rig.clock.mono() - start).count(), 5.0, 0.1);
}

TEST_F(FetchObjectTest, AFrozenClockNeverRepaints) {
  // Large enough to need many reads, so the count of 0 is due to the clock and not to a short
  // transfer.
  const std::string content = test::object_bytes(20 * 65536);
  const FileEntry entry = test::entry_for("a.bin", content);
  const fs::path server_folder = dir / "server";
  test::publish(server_folder, "spiel", content);
  auto job = job_at(server_folder.string(), entry);
  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(rig.repaints.load(), 0);
  EXPECT_EQ(job->speed(), 0.0);
}

// Reads are at least 4096 bytes: below 4 KiB/s each one waits for more
// than a second's worth, and still passes at the limit on average.
TEST_F(FetchObjectTest, LimitsBelow4KiBKeepProgressingAtTheLimit) {
  // 24'576 bytes in six reads: at 1024 bytes a second each read stands for 4 seconds and the whole
  // for 24, at 3072 the whole takes 8.
  const std::string content = test::object_bytes(6 * 4096);
  const FileEntry entry = test::entry_for("a.bin", content);
  const fs::path server_folder = dir / "server";
  test::publish(server_folder, "spiel", content);
  for (std::uint64_t limit : {1024u, 2048u, 3072u}) {
    SCOPED_TRACE(limit);
    // An object that is already stored is not fetched, so without this the second and third limits
    // would have nothing to measure.
    fs::remove(object(entry));
    rig.limit = limit;
    auto job = job_at(server_folder.string(), entry);
    const auto start = rig.clock.mono();
    ASSERT_TRUE(fetch(*job, entry));
    const double seconds = std::chrono::duration<double>(rig.clock.mono() - start).count();
    // The average may differ from the limit by 2 percent, about 20 bytes a second at 1024.
    EXPECT_NEAR(static_cast<double>(content.size()) / seconds, static_cast<double>(limit), limit * 0.02);
  }
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class FetchObjectSafety : public FetchObjectTest {};

TEST_F(FetchObjectSafety, AnEmptyObjectIsStoredWithoutAskingTheServer) {
  // Zero bytes are complete from the start, so the object can be checked and stored without a
  // request.
  const FileEntry entry = test::entry_for("leer.txt", "");
  ObjectServer server(ObjectServer::files({}));
  auto job = job_at(server.base_url(), entry);

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), "");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(FetchObjectSafety, EmptyObjectWithAnotherDigestIsRefused) {
  FileEntry entry = test::entry_for("leer.txt", "");
  // The size stays 0 and only the digest is that of other content, so the digest has to be checked
  // even when there is nothing to fetch.
  entry.sha256 = test::entry_for("x", "nicht leer").sha256;
  auto job = job_at((dir / "no-server").string(), entry);

  auto fetched = fetch(*job, entry);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error().text(), "leer.txt: Prüfsumme falsch, Datei wird beim nächsten Versuch neu geladen");
}

// A server that continues from another byte than asked would turn the
// partial file into something that is no prefix of the object.
TEST_F(FetchObjectSafety, PartialReplyFromTheWrongOffsetDiscardsThePartialAndStartsOverFromZero) {
  const std::string content = test::object_bytes(8000);
  const FileEntry entry = test::entry_for("a.bin", content);
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    if (request.range.empty()) return ObjectServer::serve(content, request, reply);
    // Asked for byte 1000, the server sends the 7000 bytes from 500 on. Appended to the 1000
    // present they would make 8000, exactly the right size, so the offset has to be checked on its
    // own.
    reply.head(206, 7000, "Content-Range: bytes 500-7499/8000\r\n");
    reply.send(content.substr(500, 7000));
  });
  test::write_text(partial(entry), content.substr(0, 1000));
  auto job = job_at(server.base_url(), entry);
  job->done_bytes = 1000;

  ASSERT_TRUE(fetch(*job, entry));
  EXPECT_EQ(test::read_text(object(entry)), content);
  // The 1000 bytes of the discarded partial file leave the count again; otherwise it would end at
  // 9000.
  EXPECT_EQ(job->done_bytes.load(), 8000u);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].range, "bytes=1000-");
  EXPECT_EQ(requests[1].range, "");
}

TEST(RangeContinues, StartAndTotalMustMatch) {
  struct Case {
    const char* value;
    bool continues;
  };
  // Asked for byte 100 of 200. A total given as * is accepted as unknown, while another start,
  // total or unit, a missing part or a number with other characters in it is refused.
  const Case cases[] = {
      {"bytes 100-199/200", true},  {"bytes 100-199/*", true},   {"bytes 0-199/200", false},
      {"bytes 100-199/300", false}, {"bytes 101-199/200", false}, {"", false},
      {"bytes */200", false},       {"items 100-199/200", false}, {"bytes 100-199/2x0", false},
      {"bytes 100/200-199", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(range_continues(c.value, 100, 200), c.continues);
  }
}

// Many small objects are measured as one stream: each takes 200 ms here,
// shorter than a speed window, yet the job shows a speed.
TEST_F(FetchObjectSafety, SpeedOfManySmallObjectsIsMeasuredAcrossThem) {
  std::vector<FileEntry> entries;
  std::map<std::string, std::string> files;
  for (int i = 0; i < 6; ++i) {
    // A different second argument for each object gives different contents and digests, so none of
    // them counts as already fetched.
    const std::string content = test::object_bytes(1000, i + 1);
    entries.push_back(test::entry_for("f" + std::to_string(i), content));
    files["/spiel/objects/" + entries.back().sha256] = content;
  }
  ObjectServer server([&](const ObjectServer::Request& request, ObjectServer::Reply& reply) {
    // Six requests move the clock by 1200 ms in all. A measurement that began anew with each
    // object would see just 200 ms at a time and show no speed.
    rig.clock.advance(std::chrono::milliseconds(200));
    ObjectServer::serve(files.at(request.target), request, reply);
  });
  auto job = std::make_unique<DownloadJob>(test::request_for("spiel", server.base_url(), entries), 1);
  for (const FileEntry& entry : entries) ASSERT_TRUE(fetch_object(rig.context, *job, entry, folder, verified));
  EXPECT_GT(job->speed(), 0.0);
}

}  // namespace
}  // namespace ludorin
