// ludorin-tool install of releases whose large files publish cut into
// chunks.
#include <gtest/gtest.h>

#include "core/paths.h"
#include "core/read_file.h"
#include "core/state.h"
#include "install/installed_index.h"
#include "support/byte_sizes.h"
#include "support/chunked_content.h"
#include "tool/install_command_fixture.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;
using test::MiB;

class ChunkedInstallCommand : public test::InstallCommandTest {
 protected:
  void SetUp() override {
    InstallCommandTest::SetUp();
    test::write_text(build() / "daten" / "welt.pak", world_);
  }
  std::string world_ = test::random_bytes(16 * MiB, 1);
};

// A change of 1 MiB inside a file of 16 MiB fetches the chunks it touches,
// not the whole file.
TEST_F(ChunkedInstallCommand, AChangeInsideALargeFileFetchesAboutTheChangedBytes) {
  publish("1");
  ASSERT_NE(test::read_text(fs::path(srv()) / "demo" / "latest.json").find("\"chunks\""), std::string::npos);
  auto first = install();
  ASSERT_EQ(first.status, 0) << first.err;

  world_.replace(6 * MiB, MiB, test::random_bytes(MiB, 2));
  test::write_text(build() / "daten" / "welt.pak", world_);
  publish("2");
  auto update = install();
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(test::read_text(target() / "daten" / "welt.pak"), world_);
  EXPECT_EQ(test::read_text(target() / "daten" / "level.dat"), std::string(100'000, 'x'));

  const State state = load_state(DataDir(data_dir()));
  ASSERT_EQ(state.history.size(), 2u);
  EXPECT_GE(state.history[1].bytes, MiB);
  // The changed MiB and the chunks of about 1 MiB it cuts into on either side.
  EXPECT_LE(state.history[1].bytes, 5 * MiB) << state.history[1].bytes;
  const auto index = read_installed_index(target());
  ASSERT_TRUE(index);
  EXPECT_EQ(index->chunking, default_chunk_params());
}

// A signed release whose chunk list does not add up to its file is
// refused when read, before any object is fetched.
TEST_F(ChunkedInstallCommand, AChunkListThatDoesNotAddUpIsRefusedBeforeAnyDownload) {
  publish("1");
  const fs::path manifest = fs::path(srv()) / "demo" / "latest.json";
  std::string text = test::read_text(manifest);
  const std::size_t chunks = text.find("\"chunks\"");
  ASSERT_NE(chunks, std::string::npos);
  const std::size_t size = text.find("\"size\": ", chunks);
  ASSERT_NE(size, std::string::npos);
  text.insert(size + 8, "1");  // one chunk ten times and more its size
  test::write_text(manifest, text);
  auto signed_again = run_tool({"sign", "--secret", (base_ / "secret.key").string(), manifest.string()});
  ASSERT_EQ(signed_again.status, 0) << signed_again.err;

  auto r = install();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("chunk sizes add up to "), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(target()));
  EXPECT_FALSE(fs::exists(data_dir() / "downloads" / "demo"));
}

}  // namespace
}  // namespace ludorin
