/*
 * Publishes a manifest and its signature file, then checks what fetch_verified_release accepts and
 * which error it reports. A release needs both files, a signature over the exact manifest bytes
 * that fits one of the given keys, readable content and the requested id. Most tests break one of
 * these conditions and leave the others intact, so the message shows which check spoke. The last
 * test changes the files between fetches to pin the single retry after a mismatch.
 */
#include "server/verified_release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "signing_key.h"
#include "support/local_http_server.h"
#include "support/os_texts.h"
#include "support/temp_dir.h"

namespace ludorin {
namespace {

constexpr const char* kManifest =
    R"({"id":"demo","name":"Demo","version":"1.0","platforms":{"linux":{"exe":"run","files":[]}}})";

// A folder server with one signed release "demo".
class VerifiedReleaseTest : public ::testing::Test {
 protected:
  // Different seed bytes give two unrelated key pairs, so other_ can play a valid key that did not
  // sign.
  VerifiedReleaseTest() : key_(7), other_(8) {}

  void publish(const std::string& manifest, const std::string& signature_file) {
    test::write_text(dir_ / "demo" / "latest.json", manifest);
    test::write_text(dir_ / "demo" / "latest.json.sig", signature_file);
  }
  // The signature covers the manifest only. The newline is added to the signature file afterwards
  // and is trimmed when that file is read.
  void publish_signed(const std::string& manifest) { publish(manifest, key_.sign_hex(manifest) + "\n"); }

  Result<Release> fetch(const std::vector<std::string>& keys, std::string_view id = "demo") {
    return fetch_verified_release(parse_server_address(dir_.path().string()), id, keys);
  }
  // Success is turned into a text too, so one table can hold accepted and rejected cases.
  std::string error_of(const std::vector<std::string>& keys) {
    auto r = fetch(keys);
    return r ? std::string("(accepted)") : r.error().text();
  }

  test::TempDir dir_;
  test::SigningKey key_;
  test::SigningKey other_;
};

TEST_F(VerifiedReleaseTest, AcceptsASignedManifestWithDefaults) {
  publish_signed(kManifest);
  auto r = fetch({key_.public_hex()});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->name, "Demo");
  EXPECT_EQ(r->kind, EntryKind::Game);
  EXPECT_EQ(r->published_at, 0u);
  EXPECT_EQ(r->platforms.count("linux"), 1u);
}

TEST_F(VerifiedReleaseTest, MissingManifestIsTheFetchErrorUnchanged) {
  EXPECT_EQ(error_of({key_.public_hex()}),
            (dir_ / "demo" / "latest.json").string() + " nicht lesbar: " + test::missing_folder_text());
}

TEST_F(VerifiedReleaseTest, MissingSignatureIsReportedBeforeMissingKeys) {
  test::write_text(dir_ / "demo" / "latest.json", kManifest);
  const std::string expected = "Signatur fehlt (latest.json.sig): " + (dir_ / "demo" / "latest.json.sig").string() +
                               " nicht lesbar: " + test::missing_file_text();
  // With no keys given either, the missing signature is still what gets reported.
  EXPECT_EQ(error_of({}), expected);
  EXPECT_EQ(error_of({key_.public_hex()}), expected);
}

TEST_F(VerifiedReleaseTest, NoTrustedKeys) {
  publish_signed(kManifest);
  EXPECT_EQ(error_of({}), "Kein vertrauenswürdiger Schlüssel eingetragen (Einstellungen > Sicherheit)");
}

TEST_F(VerifiedReleaseTest, SignatureFileForms) {
  // An Ed25519 signature has 64 bytes, so this text has 128 hex digits. The cuts below follow from
  // that: 126 digits decode to 63 bytes and adding "00" gives 65, both a wrong length. 127 digits
  // cannot be paired, so they fail as hex before the length is looked at. White space is trimmed
  // at the ends but refused in the middle, and bytes that are not UTF-8 fail with their index.
  const std::string sig = key_.sign_hex(kManifest);
  std::string upper = sig;
  // std::toupper needs a value in the range of unsigned char; passing a negative char is
  // undefined.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::pair<std::string, std::string> cases[] = {
      {sig, "(accepted)"},
      {sig + "\n", "(accepted)"},
      {"\r\n " + upper + " \r\n", "(accepted)"},
      {"\u00a0" + sig + "\u3000", "(accepted)"},
      {sig.substr(0, 126), "Signatur ungültig formatiert"},
      {sig + "00", "Signatur ungültig formatiert"},
      {"", "Signatur ungültig formatiert"},
      {sig.substr(0, 127), "Ungültiger Hex-Wert"},
      {sig.substr(0, 126) + "zz", "Ungültiger Hex-Wert"},
      {sig.substr(0, 64) + " " + sig.substr(64), "Ungültiger Hex-Wert"},
      {sig + "\xff", "invalid utf-8 sequence of 1 bytes from index 128"},
      {sig + "\xe2\x80", "incomplete utf-8 byte sequence from index 128"},
  };
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(file);
    publish(kManifest, file);
    EXPECT_EQ(error_of({key_.public_hex()}), expected);
  }
}

TEST_F(VerifiedReleaseTest, TrustedKeyLists) {
  publish_signed(kManifest);
  const std::string good = key_.public_hex();
  const std::string rejected = "Signatur passt zu keinem vertrauenswürdigen Schlüssel";
  // A public key has 32 bytes, or 64 hex digits, so 62 digits are one byte short. Unusable entries
  // are skipped and do not spoil the list, wherever they stand. A list with nothing usable in it
  // is reported as a mismatch, not as an empty list.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"kein-schluessel"}, rejected},
      {{good.substr(0, 62)}, rejected},
      {{other_.public_hex()}, rejected},
      {{"xyz", good.substr(0, 62), good}, "(accepted)"},
      {{other_.public_hex(), "  " + good + "\n"}, "(accepted)"},
      {{good, "bad"}, "(accepted)"},
  };
  for (const auto& [keys, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    EXPECT_EQ(error_of(keys), expected);
  }
}

TEST_F(VerifiedReleaseTest, AnyChangedByteIsRejected) {
  const std::string sig = key_.sign_hex(kManifest) + "\n";
  std::string changed_version = kManifest;
  // Replaces one character, which turns 1.0 into 2.0 and leaves the JSON valid.
  changed_version[changed_version.find("1.0")] = '2';
  // The added spaces do not change what the JSON means, but the signature is checked over the
  // bytes as delivered.
  for (const std::string& manifest : {std::string(kManifest) + " ", changed_version, std::string(" ") + kManifest}) {
    SCOPED_TRACE(manifest);
    publish(manifest, sig);
    EXPECT_EQ(error_of({key_.public_hex()}),
              "Signatur passt zu keinem vertrauenswürdigen Schlüssel");
  }
}

TEST_F(VerifiedReleaseTest, SignedButInvalidManifestIsAReadingError) {
  // A fitting signature does not excuse the content: the parser's own message comes through, with
  // column 43 at the closing brace.
  publish_signed(R"({"id":"demo","name":"Demo","version":"1.0"})");
  EXPECT_EQ(error_of({key_.public_hex()}), "missing field `platforms` at line 1 column 43");
}

TEST_F(VerifiedReleaseTest, ReleaseOfAnotherIdIsRejected) {
  std::string manifest = kManifest;
  // find is case-sensitive and stops at the first hit, so the id changes and the name "Demo"
  // stays. Signing the result again leaves the id as the only mismatch.
  manifest.replace(manifest.find("demo"), 4, "other");
  publish_signed(manifest);
  EXPECT_EQ(error_of({key_.public_hex()}), "Release-ID passt nicht (other statt demo)");
}

TEST_F(VerifiedReleaseTest, WorksOverHttp) {
  publish_signed(kManifest);
  test::LocalHttpServer http;
  // Serves the same folder below /spiele, so the publish helpers work for HTTP as well.
  http.server().set_mount_point("/spiele", dir_.path().string());
  http.start();
  auto r = fetch_verified_release(parse_server_address(http.base_url() + "/spiele/"), "demo", {key_.public_hex()});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->version, "1.0");

  auto missing = fetch_verified_release(parse_server_address(http.base_url() + "/spiele"), "nope", {key_.public_hex()});
  ASSERT_FALSE(missing);
  // The error names latest.json and not the signature, because the manifest is fetched first.
  EXPECT_EQ(missing.error().text(), http.base_url() + "/spiele/nope/latest.json: http status: 404");
}

}  // namespace
}  // namespace ludorin

namespace ludorin {
namespace {

// A publish may land between the fetch of latest.json and its signature: a
// signature that fits no key is checked once more against both files
// fetched anew, and reported only when it still does not fit.
TEST(VerifiedReleaseRefetch, ASignatureMismatchFetchesBothFilesOnceMore) {
  const test::SigningKey key(7);
  const std::string old_manifest = kManifest;
  std::string new_manifest = kManifest;
  new_manifest.replace(new_manifest.find("1.0"), 3, "2.0");
  struct Case {
    const char* name;
    bool settles;  // the second pair is the new release, whole
    int fetches;   // of each file
  };
  // Both cases expect two fetches of each file. The first mismatch always leads to one more round,
  // and a second mismatch ends the attempt.
  for (const Case c : {Case{"publish in progress", true, 2}, Case{"wrong signature", false, 2}}) {
    SCOPED_TRACE(c.name);
    // The handlers run on the server's side while the test waits, hence the atomics. They are
    // declared before the server so that they outlive the handlers that refer to them.
    std::atomic<int> manifests{0}, signatures{0};
    test::LocalHttpServer http;
    http.server().set_keep_alive_max_count(1);
    http.server().Get("/demo/latest.json", [&](const httplib::Request&, httplib::Response& res) {
      ++manifests;
      // The manifest is the new one from the first request on; only the signature lags behind.
      res.set_content(new_manifest, "application/json");
    });
    http.server().Get("/demo/latest.json.sig", [&](const httplib::Request&, httplib::Response& res) {
      // The old release's signature until the publish has finished.
      const bool published = c.settles && ++signatures > 1;
      if (!c.settles) ++signatures;
      res.set_content(key.sign_hex(published ? new_manifest : old_manifest) + "\n", "text/plain");
    });
    http.start();
    auto release = fetch_verified_release(parse_server_address(http.base_url()), "demo", {key.public_hex()});
    if (c.settles) {
      ASSERT_TRUE(release) << release.error().text();
      EXPECT_EQ(release->version, "2.0");
    } else {
      ASSERT_FALSE(release);
      EXPECT_EQ(release.error().text(), "Signatur passt zu keinem vertrauenswürdigen Schlüssel");
    }
    EXPECT_EQ(manifests, c.fetches);
    EXPECT_EQ(signatures, c.fetches);
  }
}

}  // namespace
}  // namespace ludorin
