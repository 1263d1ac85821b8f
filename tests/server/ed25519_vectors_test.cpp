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

const json::Node* member(const json::Node& object, std::string_view key) {
  for (const auto& m : object.members)
    if (m.key == key) return &m.value;
  return nullptr;
}

TEST(Ed25519Vectors, StrictVerdictOnEveryCase) {
  const std::filesystem::path file = LUDORIN_SOURCE_DIR "/../shared/testdata/ed25519/vectors.json";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test vectors at " << file;
  auto text = read_file(file);
  ASSERT_TRUE(text) << text.error().text();
  auto doc = json::Document::parse(*text);
  ASSERT_TRUE(doc) << doc.error().text();
  const auto& cases = doc->root().items;
  ASSERT_FALSE(cases.empty());

  int accepted = 0;
  for (const json::Node& c : cases) {
    const std::string name = member(c, "name")->string + " (" + member(c, "source")->string + ")";
    SCOPED_TRACE(name);
    const std::string& key_hex = member(c, "pubkey_hex")->string;
    const std::string& sig_hex = member(c, "sig_hex")->string;
    auto key = decode_hex(key_hex);
    auto sig = decode_hex(sig_hex);
    auto msg = decode_hex(member(c, "msg_hex")->string);
    ASSERT_TRUE(key && sig && msg);
    const bool expected = member(c, "strict_accept")->boolean;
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
