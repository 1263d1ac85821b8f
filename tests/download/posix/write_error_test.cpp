// A disk that fills up in the middle of an object, made real by the file
// size limit: the write fails with the system's own text.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "download/fetch_object.h"
#include "download/object_batch.h"
#include "download/object_store.h"
#include "support/temp_dir.h"
#include "download/transfer_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

// Writes beyond `bytes` fail with EFBIG instead of raising SIGXFSZ, until
// the guard goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int);
};

TEST(FetchObjectWriteError, ADiskFullMidStreamEndsWithTheSystemsTextAndLeavesAPrefix) {
  test::TempDir dir;
  const fs::path folder = dir / "downloads" / "spiel";
  const fs::path server_folder = dir / "server";
  fs::create_directories(folder);
  const std::string content = test::object_bytes(8 << 20);
  test::publish(server_folder, "spiel", content);
  const FileEntry entry = test::entry_for("daten/gross.pak", content);
  DownloadJob job(test::request_for("spiel", server_folder.string(), {entry}), 1);
  test::TransferRig rig;
  constexpr std::size_t kRoom = (3 << 20) + 12345;

  {
    const FileSizeLimit full(kRoom);
    ObjectBatch verified(folder);
    const Status fetched = fetch_object(rig.context, job, entry, folder, verified);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error().text(), os_error_text(EFBIG));
    EXPECT_TRUE(verified.empty());
  }
  const std::string kept = test::read_text(partial_path(folder, entry));
  EXPECT_EQ(kept, content.substr(0, kRoom)) << "the bytes up to the failure, nothing after them";
  EXPECT_LE(kept.size(), job.done_bytes.load()) << "nothing on disk that was not counted";

  // With room again, the next run continues from the prefix.
  ObjectBatch verified(folder);
  ASSERT_TRUE(fetch_object(rig.context, job, entry, folder, verified));
  ASSERT_TRUE(verified.publish());
  EXPECT_EQ(test::read_text(object_path(folder, entry)), content);
}

}  // namespace
}  // namespace ludorin
