// Chunk lists in a release: read where they belong, checked before anything
// is fetched, written back the same.
#include <gtest/gtest.h>

#include <string>

#include "server/release.h"
#include "tool/manifest_writer.h"

namespace ludorin {
namespace {

// Both have the 64 hexadecimal digits a digest needs. The upper-case one makes the read test show
// that capitals are accepted and survive the round trip.
const std::string kA(64, 'a');
const std::string kB(64, 'B');

// A release with one file of `size` bytes whose entry ends in `extra`, and
// `top` among the release's own keys.
std::string release_text(std::uint64_t size, const std::string& extra, const std::string& top = "") {
  return R"({"id":"a","name":"A","version":"1",)" + top + R"("platforms":{"linux":{"exe":"x","files":[)" +
         R"({"path":"x","size":)" + std::to_string(size) + R"(,"sha256":")" + kA + "\"" + extra + "}]}}}";
}

// The digest is inserted without escaping or checking, so that the refusal cases can pass
// malformed ones. The size is 64 bits wide to carry the largest value the overflow case needs.
std::string chunk(const std::string& sha256, std::uint64_t size) {
  return R"({"sha256":")" + sha256 + R"(","size":)" + std::to_string(size) + "}";
}

TEST(ReleaseChunks, ReadsChunkListsAndParamsAndWritesThemBack) {
  // The lists must be consistent to get through the reader: chunks of 2 and 3 bytes fill the file
  // of 5, and 1 <= 2 <= 4 with 2 a power of two.
  const std::string text = release_text(
      5, R"(,"chunks":[)" + chunk(kA, 2) + "," + chunk(kB, 3) + "]",
      R"("chunking":{"method":"gear-v1","min_size":1,"avg_size":2,"max_size":4},)");
  auto r = parse_release(text);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->platforms.at("linux").files[0].chunks, (std::vector<Chunk>{{kA, 2}, {kB, 3}}));
  EXPECT_EQ(r->chunking, (ChunkParams{"gear-v1", 1, 2, 4}));
  // The round trip compares parsed releases, not text, so the writer may order or space its output
  // differently as long as nothing is lost.
  auto again = parse_release(tool::render_release(*r));
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(*again, *r);
}

// Releases from before chunk lists read as they did; the new keys anywhere
// else are unknown keys and ignored, like every other.
TEST(ReleaseChunks, ChunkKeysElsewhereAreIgnored) {
  auto plain = parse_release(release_text(5, ""));
  ASSERT_TRUE(plain) << plain.error().text();
  EXPECT_TRUE(plain->platforms.at("linux").files[0].chunks.empty());
  EXPECT_FALSE(plain->chunking);
  // Searching for the bare stem covers both "chunks" and "chunking": a release that has neither
  // must not gain an empty one when written.
  EXPECT_EQ(tool::render_release(*plain).find("chunk"), std::string::npos);

  // The values have types a chunk list could not have, a number and a string, so parsing succeeds
  // only if the reader never interprets the key in these two places.
  auto elsewhere = parse_release(
      R"({"id":"a","name":"A","version":"1","chunks":7,"platforms":{"linux":{"exe":"x","chunks":"x","files":[]}}})");
  ASSERT_TRUE(elsewhere) << elsewhere.error().text();
}

TEST(ReleaseChunks, RefusesListsThatCannotBeTheFile) {
  // Sums are tried one above and one below the file size. In the third row 18446744073709551615 +
  // 2 wraps around to 1 in 64 bits, exactly the file size given, so a plain sum would accept it;
  // the expected text shows that the overrun is caught before it can wrap.
  const std::pair<std::string, std::string> cases[] = {
      {release_text(6, R"(,"chunks":[)" + chunk(kA, 2) + "," + chunk(kB, 3) + "]"),
       "chunk sizes add up to 5, not to the file size 6"},
      {release_text(4, R"(,"chunks":[)" + chunk(kA, 2) + "," + chunk(kB, 3) + "]"),
       "chunk sizes add up to 5, not to the file size 4"},
      {release_text(1, R"(,"chunks":[)" + chunk(kA, 18446744073709551615ull) + "," + chunk(kB, 2) + "]"),
       "chunk sizes add up to more than the file size 1"},
      {release_text(2, R"(,"chunks":[)" + chunk(kA.substr(1), 2) + "]"),
       "invalid chunk digest \"" + json::excerpt(kA.substr(1)) + "\", expected 64 hexadecimal digits"},
      {release_text(2, R"(,"chunks":[)" + chunk(std::string(63, 'a') + "g", 2) + "]"),
       "invalid chunk digest \"" + json::excerpt(std::string(63, 'a') + "g") + "\", expected 64 hexadecimal digits"},
      {release_text(2, R"(,"chunks":[)" + chunk(kA, 0) + "," + chunk(kB, 2) + "]"), "empty chunk"},
      {release_text(2, R"(,"chunks":[{"size":2}])"), "missing field `sha256`"},
      {release_text(2, R"(,"chunks":{})"), "invalid type: map, expected a sequence"},
      {release_text(2, R"(,"chunks":[],"chunks":[])"), "duplicate field `chunks`"},
      {release_text(2, "", R"("chunking":{"method":"gear-v1","min_size":1,"avg_size":2},)"),
       "missing field `max_size`"},
      {release_text(2, "", R"("chunking":{"method":"gear-v1","min_size":0,"avg_size":2,"max_size":4},)"),
       "invalid chunk sizes 0/2/4, expected 0 < min <= avg <= max <= 67108864, avg a power of two"},
      {release_text(2, "", R"("chunking":{"method":"gear-v1","min_size":1,"avg_size":3,"max_size":4},)"),
       "invalid chunk sizes 1/3/4, expected 0 < min <= avg <= max <= 67108864, avg a power of two"},
      {release_text(2, "", R"("chunking":{"method":"gear-v1","min_size":1,"avg_size":2,"max_size":67108865},)"),
       "invalid chunk sizes 1/2/67108865, expected 0 < min <= avg <= max <= 67108864, avg a power of two"},
      {release_text(2, "", R"("chunking":[],)"), "invalid type: sequence, expected struct ChunkParams"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    auto r = parse_release(text);
    ASSERT_FALSE(r);
    const std::string message = r.error().text();
    // The position is cut off so that the table need not count columns. A message without one is
    // compared whole, since find then returns npos and substr takes everything.
    EXPECT_EQ(message.substr(0, message.find(" at line ")), expected);
  }
}

// The count is refused at the first chunk too many, before the list grows
// further.
TEST(ReleaseChunks, RefusesMoreChunksThanTheLimit) {
  // Each chunk is one byte, so a list of `count` chunks fits a file of `count` bytes. The sum is
  // then always right and only the number of chunks can cause a refusal.
  auto list_of = [](std::size_t count) {
    std::string chunks;
    for (std::size_t i = 0; i < count; ++i) chunks += (i == 0 ? "" : ",") + chunk(kA, 1);
    return R"(,"chunks":[)" + chunks + "]";
  };
  EXPECT_TRUE(parse_release(release_text(kMaxChunksPerFile, list_of(kMaxChunksPerFile))));
  auto over = parse_release(release_text(kMaxChunksPerFile + 1, list_of(kMaxChunksPerFile + 1)));
  ASSERT_FALSE(over);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test that leaves the column open. The limit is spelled out in the text, so changing
  // kMaxChunksPerFile means changing it here too.
  EXPECT_EQ(over.error().text().rfind("more than 65536 chunks in one file at line 1 column ", 0), 0u)
      << over.error().text();
}

}  // namespace
}  // namespace ludorin
