#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/system.h"
#include "server/release.h"
#include "server/server_address.h"

namespace ludorin {

// Everything the download queue needs for one installation.
struct InstallRequest {
  std::string server_text;             // as configured
  Release release;                     // all platforms
  std::string platform;                // key of the build to install
  std::vector<FileEntry> fetch_list;   // still to fetch, release order, each digest once
  std::filesystem::path install_dir;   // the entry's folder is install_dir / release.id
  ServerAddress server;
  bool keep_previous = false;

  std::uint64_t fetch_bytes() const;
};

// The build keys a program on `os` can run, most preferred first: "linux",
// then "windows" (through Proton or Wine) on Linux; only "windows" on
// Windows.
std::vector<std::string_view> runnable_platforms(platform::Os os);

// Validates every build, chooses the one for `os` and leaves out content
// the current installation already holds.
Result<InstallRequest> plan_install(const std::filesystem::path& install_dir, const std::string& server_text,
                                    const Release& release, bool keep_previous,
                                    platform::Os os = platform::kThisOs);

}  // namespace ludorin
