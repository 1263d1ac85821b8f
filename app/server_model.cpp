/*
 * Hands the slow server work to background jobs and gets the results back as inbox messages. The
 * jobs work on copies and shared pointers and never touch the model; its catalogs and refusals
 * change only in the methods here. A refresh ends when its message reaches take(), which also lets
 * the next one start.
 */
#include "app/server_model.h"

#include "app/library_model.h"
#include "app/server_install.h"
#include "app/server_refresh.h"

namespace ludorin {

void ServerModel::refresh_catalogs(bool forget_refusals) {
  if (forget_refusals) refusals_.clear();
  // This test follows the clearing, so a click during a running refresh still forgets the
  // refusals.
  if (catalog_loading_) return;
  catalog_loading_ = true;
  services_.repaint();  // the spinner shows at once
  services_.tasks.start("catalog-refresh", [servers = services_.config.servers,
                                            inbox = services_.inbox](std::stop_token stop) {
    auto results = fetch_catalogs(servers, stop);
    if (stop.stop_requested()) return;  // App is going: nobody reads them
    inbox->post(CatalogsFetched{std::move(results)});
  });
}

void ServerModel::take(CatalogsFetched fetched) {
  catalogs_ = std::move(fetched.catalogs);
  catalog_loading_ = false;
}

void ServerModel::install_from_server(const std::string& server, const std::string& id) {
  const Config& config = services_.config;
  ServerInstall work{server, id, config.trusted_keys, config.install_dir, config.keep_previous_version};
  work.memory = services_.data_dir;
  // The catalog's name and whether the click was "Aktualisieren" word a
  // refusal before the release itself could be read.
  work.name = id;
  // A server whose catalog could not be read has no entries to search, so the id stays as the
  // name.
  for (const ServerCatalog& catalog : catalogs_) {
    if (catalog.server != server || !catalog.result) continue;
    for (const CatalogEntry& entry : *catalog.result)
      if (entry.id == id) work.name = entry.name;
  }
  if (const LibraryEntry* installed = library_.find_entry(id); installed && installed->source == EntrySource::Installed)
    work.update = true;
  // The old reason goes at once, so the row does not show it while the new attempt runs.
  refusals_.erase({server, id});
  services_.tasks.start("server-install", [work = std::move(work), downloads = services_.downloads,
                                           inbox = services_.inbox](std::stop_token stop) {
    // The `ludorin::` is needed because the member of the same name hides the free function.
    // Nothing is posted for a queued install or a stop.
    if (auto refused = ludorin::install_from_server(work, *downloads, *inbox, stop))
      inbox->post(InstallRefused{work.server, work.id, std::move(*refused)});
  });
  services_.show(Tab::Downloads);
  services_.hold_back_double_click();
}

void ServerModel::take(InstallRefused refused) {
  refusals_.insert_or_assign({std::move(refused.server), std::move(refused.id)}, std::move(refused.reason));
}

std::optional<std::string> ServerModel::install_refusal(const std::string& server, const std::string& id) const {
  const auto it = refusals_.find({server, id});
  if (it == refusals_.end()) return std::nullopt;
  return it->second;
}

}  // namespace ludorin
