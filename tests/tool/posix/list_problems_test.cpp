// list --problems on a manifest that is there but cannot be read.
#include <gtest/gtest.h>

#include "core/config.h"
#include "support/fake_clock.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

namespace fs = std::filesystem;

TEST(ListProblemsPosix, UnreadableManifest) {
  test::TempDir dir;
  const fs::path data = dir / "data";
  Config config = default_config(data);
  config.library_dirs = {dir / "projekte"};
  auto text = render_config(config);
  ASSERT_TRUE(text);
  test::write_text(data / "config.toml", *text);
  // A regular file whose reading fails even for root, who may read any
  // file whatever its permissions: this process's memory at address 0.
  fs::create_directories(dir / "projekte" / "weg");
  const fs::path manifest = dir / "projekte" / "weg" / "ludorin.toml";
  fs::create_symlink("/proc/self/mem", manifest);
  test::FakeClock clock;
  const auto r = test::run_tool_command({"list", "--problems"}, {data, &clock});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, manifest.string() + ": nicht lesbar: Input/output error (os error 5)\n");
}

}  // namespace
}  // namespace ludorin
