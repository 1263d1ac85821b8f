#pragma once
// The publisher's secret key file: the 32-byte Ed25519 seed as 64 hex
// digits and a line break, readable by its owner only.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace ludorin::tool {

using Seed = std::array<unsigned char, 32>;

// Creates the file with mode 0600; an existing file is never replaced.
Status create_secret_file(const std::filesystem::path& path, const Seed& seed);
Result<Seed> read_secret_file(const std::filesystem::path& path);

std::string public_key_hex(const Seed& seed);
// The 64-byte signature of `message`, as 128 lower-case hex digits.
std::string sign_hex(const Seed& seed, std::string_view message);

}  // namespace ludorin::tool
