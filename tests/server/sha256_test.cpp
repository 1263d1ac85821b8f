/*
 * Compares sha256_hex, the incremental Sha256 with finish_hex, and sha256_file against known
 * digests and against each other. The same text must give the same digest however it is split or
 * read.
 */
#include "server/sha256.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ludorin {
namespace {

// The FIPS 180-4 examples (plus the empty text), whole and fed in pieces
// that fall on and around the 64-byte block boundary.
TEST(Sha256, KnownDigestsInOneOrManyPieces) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
       "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Cut to 20 characters so that a failure does not print the million-character case.
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(sha256_hex(c.text), c.digest);
    // A piece of 63 leaves a block one byte short, 64 fills it exactly and 65 spills one byte into
    // the next.
    for (std::size_t piece : {1, 3, 63, 64, 65}) {
      Sha256 pieces;
      // substr shortens the last piece to what is left. The empty text never enters the loop, so
      // it checks finishing without a single update.
      for (std::size_t at = 0; at < c.text.size(); at += piece)
        pieces.update(std::string_view(c.text).substr(at, piece));
      EXPECT_EQ(finish_hex(pieces), c.digest) << "pieces of " << piece;
    }
  }
}

TEST(Sha256, FileDigestAndSize) {
  test::TempDir dir;
  // 307,207 bytes is no multiple of 64, so the file ends in a partial block of 7 bytes.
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
