// "latest.json.sig" and the trusted keys: whatever the signature file and
// one extra key hold, a manifest is accepted only with its own signature,
// and its own signature is accepted in any case and with white space around.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "server/verified_release.h"
#include "tool/secret_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ludorin;
  static const tool::Seed seed = {7, 1, 2, 3};
  static const std::string key = tool::public_key_hex(seed);

  FuzzedDataProvider input(data, size);
  const std::string signature_file = input.ConsumeRandomLengthString();
  const std::string other_key = input.ConsumeRandomLengthString();
  const std::string manifest = input.ConsumeRemainingBytesAsString();
  const std::string real = tool::sign_hex(seed, manifest);

  if (verify_release_signature(manifest, signature_file, {other_key, key})) {
    std::string lower = signature_file;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fuzz::check(lower.find(real) != std::string::npos,
                "a signature that is not the manifest's own was accepted", signature_file, real);
  }

  std::string shouting = real;
  for (char& c : shouting) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& file : {real, " \n" + shouting + "\r\n"}) {
    auto status = verify_release_signature(manifest, file, {other_key, key});
    fuzz::check(status.has_value(), "the manifest's own signature was refused", file,
                status ? std::string_view() : std::string_view(status.error().text()));
  }
  return 0;
}
