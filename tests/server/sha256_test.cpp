#include "server/sha256.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

TEST(Sha256, KnownDigestsInOneOrManyPieces) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 pieces;
  for (char c : std::string("abc")) pieces.update(&c, 1);
  EXPECT_EQ(pieces.finish_hex(), sha256_hex("abc"));
}

TEST(Sha256, FileDigestAndSize) {
  test::TempDir dir;
  const std::string content(300 * 1024 + 7, 'q');  // more than one read block
  test::write_text(dir / "f", content);
  auto d = sha256_file(dir / "f");
  ASSERT_TRUE(d) << d.error().text();
  EXPECT_EQ(d->sha256, sha256_hex(content));
  EXPECT_EQ(d->size, content.size());
  EXPECT_FALSE(sha256_file(dir / "missing"));
}

}  // namespace
}  // namespace ludorin
