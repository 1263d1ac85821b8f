#pragma once
// The server tab: the catalogs of the last refresh, "Installieren" and
// "Aktualisieren" of their entries, and why an install was refused.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/services.h"
#include "server/catalog.h"

namespace ludorin {

class LibraryModel;

class ServerModel {
 public:
  // The library tells an install from an update.
  ServerModel(Services& services, const LibraryModel& library) : services_(services), library_(library) {}

  const Services& services() const { return services_; }
  const LibraryModel& library() const { return library_; }

  // Entering the tab refreshes, keeping the refusals: the row that says why
  // an install just failed would be empty when the user comes to look.
  void entered() { refresh_catalogs(false); }
  // Fetches every server's catalog on a job of its own; does nothing while
  // a refresh runs. "Aktualisieren" forgets the refusals of earlier installs.
  void refresh_catalogs(bool forget_refusals = true);
  bool catalog_loading() const { return catalog_loading_; }
  // The last completed refresh.
  const std::vector<ServerCatalog>& catalogs() const { return catalogs_; }
  // A click on "Installieren" or "Aktualisieren": the release is fetched,
  // verified and queued on a job of its own, and the downloads tab shows.
  void install_from_server(const std::string& server, const std::string& id);
  // The refusal of the last "Installieren" or "Aktualisieren" of an entry.
  std::optional<std::string> install_refusal(const std::string& server, const std::string& id) const;

  void take(CatalogsFetched fetched);
  void take(InstallRefused refused);

 private:
  Services& services_;
  const LibraryModel& library_;
  std::vector<ServerCatalog> catalogs_;
  bool catalog_loading_ = false;
  // Why "Installieren" or "Aktualisieren" of a catalog entry was refused, by
  // server and id; kept until the next catalog refresh.
  std::map<std::pair<std::string, std::string>, std::string> refusals_;
};

}  // namespace ludorin
