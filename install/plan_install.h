#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "install/chunk_plan.h"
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
  // Files put together from chunks, by content: the fetch list holds the
  // chunks the current version lacks, the rest are ranges of its files.
  std::vector<FileAssembly> assemblies;
  std::filesystem::path install_dir;   // the entry's folder is install_dir / release.id
  ServerAddress server;
  bool keep_previous = false;
  // Puts the fetched files in place of damaged ones of the installed
  // version instead of installing a new version.
  bool repair = false;

  std::uint64_t fetch_bytes() const;
  // Files of the build that need anything fetched: whole, or some of their
  // chunks. Chunks of one file count once.
  std::size_t files_to_fetch() const;
};

// The build keys a program on `os` can run, most preferred first: "linux",
// then "windows" (through Proton or Wine) on Linux; only "windows" on
// Windows.
std::vector<std::string_view> runnable_platforms(platform::Os os);

// Validates every build, chooses the one for `os` and leaves out content
// the current installation already holds, whole or as chunks of a file.
Result<InstallRequest> plan_install(const std::filesystem::path& install_dir, const std::string& server_text,
                                    const Release& release, bool keep_previous,
                                    platform::Os os = platform::kThisOs);

// Whether the request's version folder already holds exactly the build it
// would install: installing it again would only replace the kept previous
// version with a copy of the current one.
bool already_installed(const InstallRequest& request);

}  // namespace ludorin
