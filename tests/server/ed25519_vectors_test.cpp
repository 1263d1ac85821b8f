// Every case of the shared Ed25519 vectors must get the strict verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/json_reader.h"
#include "core/read_file.h"
#include "server/ed25519.h"
#include "core/hex.h"
#include "server/verified_release.h"

namespace ludorin {
namespace {

struct Vector {
  std::string name, source, pubkey_hex, sig_hex, msg_hex;
  bool strict_accept = false;
};

class VectorReader final : public json::RecordReader<Vector> {
 public:
  VectorReader()
      : RecordReader("a vector", {{"name", true},
                                  {"source", true},
                                  {"pubkey_hex", true},
                                  {"sig_hex", true},
                                  {"msg_hex", true},
                                  {"strict_accept", true}}) {}

 private:
  json::Sink& field(std::size_t index, Vector& v) override {
    std::string* texts[] = {&v.name, &v.source, &v.pubkey_hex, &v.sig_hex, &v.msg_hex};
    if (index < 5) return text_.into(*texts[index]);
    return verdict_.into(v.strict_accept);
  }
  json::StringReader text_;
  json::BoolReader verdict_;
};

TEST(Ed25519Vectors, StrictVerdictOnEveryCase) {
  const std::filesystem::path file = LUDORIN_SOURCE_DIR "/../shared/testdata/ed25519/vectors.json";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test vectors at " << file;
  auto text = read_file(file);
  ASSERT_TRUE(text) << text.error().text();
  std::vector<Vector> cases;
  json::ArrayReader<Vector, VectorReader> reader;
  auto read = json::read(*text, reader.into(cases));
  ASSERT_TRUE(read) << read.error().text();
  ASSERT_FALSE(cases.empty());

  int accepted = 0;
  for (const Vector& c : cases) {
    SCOPED_TRACE(c.name + " (" + c.source + ")");
    const std::string& key_hex = c.pubkey_hex;
    const std::string& sig_hex = c.sig_hex;
    auto key = decode_hex(key_hex);
    auto sig = decode_hex(sig_hex);
    auto msg = decode_hex(c.msg_hex);
    ASSERT_TRUE(key && sig && msg);
    const bool expected = c.strict_accept;
    const std::string message(msg->begin(), msg->end());
    EXPECT_EQ(ed25519_verify(*key, *sig, message), expected);

    // The same verdict through the manifest check, where the signature has
    // the form of a signature file.
    if (sig->size() == 64) {
      const bool through_manifest_check = static_cast<bool>(verify_release_signature(message, sig_hex, {key_hex}));
      EXPECT_EQ(through_manifest_check, expected);
    }
    accepted += expected ? 1 : 0;
  }
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, static_cast<int>(cases.size()));
}

}  // namespace
}  // namespace ludorin
