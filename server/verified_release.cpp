#include "server/verified_release.h"

#include "core/hex.h"
#include "core/text.h"
#include "server/ed25519.h"
#include "server/server_file.h"

namespace ludorin {

Status verify_release_signature(std::string_view manifest, std::string_view signature_file,
                                const std::vector<std::string>& trusted_keys) {
  if (trusted_keys.empty())
    return fail(std::string("Kein vertrauenswürdiger Schlüssel eingetragen (Einstellungen > Sicherheit)"));
  if (auto utf8 = check_utf8(signature_file); !utf8) return utf8;
  auto signature = decode_hex(trim_unicode_space(signature_file));
  if (!signature) return fail(signature.error());
  if (signature->size() != 64) return fail(std::string("Signatur ungültig formatiert"));
  for (const std::string& text : trusted_keys) {
    auto key = decode_hex(trim_unicode_space(text));
    if (!key || key->size() != 32) continue;
    if (ed25519_verify(*key, *signature, manifest)) return {};
  }
  return fail(std::string(kSignatureMismatch));
}

Result<Release> fetch_verified_release(const ServerAddress& server, std::string_view id,
                                       const std::vector<std::string>& trusted_keys,
                                       const std::function<bool()>& abort) {
  const std::string folder(id);
  Result<std::string> manifest;
  // A publish between the two fetches pairs a new manifest with an old
  // signature (or the other way round): a signature that fits no key is
  // checked once more against both files fetched anew.
  for (int attempt = 0; attempt < 2; ++attempt) {
    manifest = fetch_server_file(server, folder + "/latest.json", kMaxWholeFileBytes, abort);
    if (!manifest) return fail(manifest.error());
    // 128 hex digits and a line break; nothing a signature file needs is
    // larger.
    auto signature = fetch_server_file(server, folder + "/latest.json.sig", kMaxSignatureBytes, abort);
    if (!signature) return fail("Signatur fehlt (latest.json.sig)", signature.error());
    auto verified = verify_release_signature(*manifest, *signature, trusted_keys);
    if (verified) break;
    if (attempt == 1 || verified.error().message() != kSignatureMismatch) return fail(verified.error());
  }
  auto release = parse_release(*manifest);
  if (!release) return fail(release.error());
  if (release->id != id)
    return fail("Release-ID passt nicht (" + release->id + " statt " + folder + ")");
  return release;
}

}  // namespace ludorin
