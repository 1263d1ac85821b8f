#pragma once
// The worker behind "Installieren" and "Aktualisieren" of a catalog entry.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/inbox.h"
#include "core/paths.h"
#include "download/download_manager.h"

namespace ludorin {

// Copies of everything the worker reads, taken at the click.
struct ServerInstall {
  std::string server;  // as configured
  std::string id;
  std::vector<std::string> trusted_keys;
  std::filesystem::path install_dir;
  bool keep_previous = false;
  std::string name;     // as the catalog shows it
  bool update = false;  // the entry is installed: "Aktualisieren"
  // Where the newest release seen per server is remembered; none: not
  // consulted.
  std::optional<DataDir> memory;
};

// "{name}: Installation abgelehnt: {reason}", or "Update abgelehnt" when the
// entry is installed already.
std::string refusal_notice_text(const ServerInstall& work, const std::string& reason);

// "{name}: {size} werden geladen"
std::string queued_notice_text(const std::string& name, std::uint64_t bytes);

// Fetches and verifies the release, plans the installation and queues it;
// the outcome or the refusal goes to the inbox as a notice. Returns the
// reason of a refusal: the error chain.
// A stop ends the fetches and drops the result: the window is closing.
std::optional<std::string> install_from_server(const ServerInstall& work, DownloadManager& downloads, Inbox& inbox,
                                               std::stop_token stop = {});

}  // namespace ludorin
