// Every case of the Ed25519 vectors in tests/data must get the strict verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/json_reader.h"
#include "core/read_file.h"
#include "server/ed25519.h"
#include "core/hex.h"
#include "server/verified_release.h"

namespace ludorin {
namespace {

// One case as it stands in the JSON file. The three hex fields stay text here, because the
// manifest check below takes key and signature undecoded.
struct Vector {
  std::string name, source, pubkey_hex, sig_hex, msg_hex;
  bool strict_accept = false;
};

// Fills a Vector from a JSON object. The table ties each key to a member reader and to the field
// it fills; one text reader serves all five text fields in turn.
class VectorReader final : public json::RecordReader<Vector, VectorReader> {
 public:
  VectorReader() : RecordReader("a vector", fields()) {}

 private:
  static Fields fields() {
    using S = VectorReader;
    // Static, so that the table outlives this call. The readers enter as member pointers, since
    // the base class is constructed before text_ and verdict_ exist.
    static constexpr Field kFields[] = {
        {"name", true, bind<&S::text_, &Vector::name>},
        {"source", true, bind<&S::text_, &Vector::source>},
        {"pubkey_hex", true, bind<&S::text_, &Vector::pubkey_hex>},
        {"sig_hex", true, bind<&S::text_, &Vector::sig_hex>},
        {"msg_hex", true, bind<&S::text_, &Vector::msg_hex>},
        {"strict_accept", true, bind<&S::verdict_, &Vector::strict_accept>},
    };
    return kFields;
  }
  json::StringReader text_;
  json::BoolReader verdict_;
};

TEST(Ed25519Vectors, StrictVerdictOnEveryCase) {
  const std::filesystem::path file = LUDORIN_SOURCE_DIR "/tests/data/ed25519/vectors.json";
  auto text = read_file(file);
  ASSERT_TRUE(text) << file << ": " << text.error().text();
  std::vector<Vector> cases;
  json::ArrayReader<Vector, VectorReader> reader;
  auto read = json::read(*text, reader.into(cases));
  ASSERT_TRUE(read) << read.error().text();
  // With an empty list the loop would check nothing and still pass.
  ASSERT_FALSE(cases.empty());

  int accepted = 0;
  for (const Vector& c : cases) {
    SCOPED_TRACE(c.name + " (" + c.source + ")");
    const std::string& key_hex = c.pubkey_hex;
    const std::string& sig_hex = c.sig_hex;
    auto key = decode_hex(key_hex);
    auto sig = decode_hex(sig_hex);
    auto msg = decode_hex(c.msg_hex);
    // All three are dereferenced next, so a case with bad hex ends the test here.
    ASSERT_TRUE(key && sig && msg);
    const bool expected = c.strict_accept;
    const std::string message(msg->begin(), msg->end());
    EXPECT_EQ(ed25519_verify(*key, *sig, message), expected);

    // The same verdict through the manifest check, where the signature has
    // the form of a signature file.
    if (sig->size() == 64) {
      // Uses the hex text of the file directly, with the case's key as the only accepted one.
      // Signatures of another length are judged by ed25519_verify alone.
      const bool through_manifest_check = static_cast<bool>(verify_release_signature(message, sig_hex, {key_hex}));
      EXPECT_EQ(through_manifest_check, expected);
    }
    accepted += expected ? 1 : 0;
  }
  // Counts the expected verdicts. Both kinds must occur, or a check that gives the same answer to
  // everything could pass.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace ludorin
