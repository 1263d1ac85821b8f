#pragma once
// The worker behind "Installieren" and "Aktualisieren" of a catalog entry.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/notices.h"
#include "download/download_manager.h"

namespace ludorin {

// Copies of everything the worker reads, taken at the click.
struct ServerInstall {
  std::string server;  // as configured
  std::string id;
  std::vector<std::string> trusted_keys;
  std::filesystem::path install_dir;
  bool keep_previous = false;
};

// "{name}: {size} werden geladen"
std::string queued_notice_text(const std::string& name, std::uint64_t bytes);

// Fetches and verifies the release, plans the installation and queues it;
// the outcome or the error chain goes to the notice queue.
void install_from_server(const ServerInstall& work, DownloadManager& downloads, NoticeQueue& notices,
                         const std::function<void()>& repaint);

}  // namespace ludorin
