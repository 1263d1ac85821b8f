// A 64 MiB catalog (catalogs are not signed, so anyone who controls a server
// can send one) is read with memory that follows the entries kept, not the
// size of the text.
// The peak is Linux's own high-water mark, which a test can reset; Windows
// keeps a peak working set that it cannot.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "server/catalog.h"
#include "support/posix/peak_memory.h"

namespace ludorin {
namespace {

constexpr std::size_t kSize = 64u << 20;

// Entries until the text is kSize long; each carries `ignored` under a key
// the reader does not know.
std::string catalog(std::string_view ignored) {
  std::string text;
  text.reserve(kSize + ignored.size() + 4096);
  text += "{\"games\": [\n";
  for (std::size_t i = 0; text.size() < kSize; ++i) {
    if (i > 0) text += ",\n";
    text += fmt::format(R"({{"id":"spiel-{0}","name":"Spiel Nummer {0}","version":"1.{1}.0","kind":"game",)"
                        R"("description":"Ein Spiel über Sterne und Schiffe, über Handel, Entdeckungen und lange )"
                        R"(Reisen zwischen fernen Welten, für einen oder mehrere Spieler, mit Karten und Musik",)"
                        R"("platforms":["windows","linux"],"extra":{2}}})",
                        i, i % 100, ignored);
  }
  text += "\n]}";
  return text;
}

// Entries kept whole cost less than twice their text.
TEST(CatalogSize, EntriesCostLessThanTwiceTheirText) {
  const std::string text = catalog("null");
  Result<Catalog> result;
  const std::size_t grown = test::peak_memory_of([&] { result = parse_catalog(text); });
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_GT(result->games.size(), 200'000u);
  EXPECT_LT(grown, text.size() * 2) << "grew by " << grown << " bytes";
}

// What stands under keys nobody reads is checked and dropped: a few entries
// with 64 MiB of other content beside them cost next to nothing.
TEST(CatalogSize, IgnoredContentCostsNothing) {
  std::string screenshots = "[";
  while (screenshots.size() < kSize / 8) {
    if (screenshots.size() > 1) screenshots += ',';
    screenshots += R"({"bild":"https://example.invalid/a.png","breite":1920,"hoehe":1.08e3,"tags":["a",null,true]})";
  }
  screenshots += ']';
  const std::string text = catalog(screenshots);
  Result<Catalog> result;
  const std::size_t grown = test::peak_memory_of([&] { result = parse_catalog(text); });
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->games.size(), 8u);
  EXPECT_LT(grown, 1u << 20) << "grew by " << grown << " bytes";
}

}  // namespace
}  // namespace ludorin
