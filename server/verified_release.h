#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "server/release.h"
#include "server/server_address.h"

namespace ludorin {

// The most of "latest.json.sig" that is read.
inline constexpr std::size_t kMaxSignatureBytes = 1024;

// Fetches "{id}/latest.json" and its signature, accepts the manifest only
// when one of the trusted keys (64 hex digits each; others are skipped)
// verifies the signature over its exact bytes, then reads it and checks that
// it is the release of `id`.
Result<Release> fetch_verified_release(const ServerAddress& server, std::string_view id,
                                       const std::vector<std::string>& trusted_keys,
                                       const std::function<bool()>& abort = {});

inline constexpr std::string_view kSignatureMismatch = "Signatur passt zu keinem vertrauenswürdigen Schlüssel";

// The signature check alone: the signature file's text against the keys.
Status verify_release_signature(std::string_view manifest, std::string_view signature_file,
                                const std::vector<std::string>& trusted_keys);

}  // namespace ludorin
