#include "app/server_view.h"

#include "app/library_model.h"
#include "app/server_model.h"
#include "core/error_in_german.h"
#include "core/text.h"
#include "server/version_order.h"

namespace ludorin {

std::map<std::string, std::string> installed_versions(const std::vector<LibraryEntry>& library) {
  std::map<std::string, std::string> out;
  for (const LibraryEntry& e : library)
    if (e.source == EntrySource::Installed) out[e.id] = e.version;
  return out;
}

CatalogAction catalog_action(const CatalogEntry& entry, const std::map<std::string, std::string>& installed) {
  const auto it = installed.find(entry.id);
  if (it == installed.end()) return CatalogAction::Install;
  return compare_versions(entry.version, it->second) > 0 ? CatalogAction::Update : CatalogAction::Installed;
}

std::string catalog_action_label(CatalogAction action) {
  switch (action) {
    case CatalogAction::Install: return "Installieren";
    case CatalogAction::Update: return "Aktualisieren";
    case CatalogAction::Installed: return "Installiert";
  }
  return "";
}

ServerView server_header(const ServerModel& server) {
  ServerView view;
  view.spinner = server.catalog_loading();
  const Config& config = server.services().config;
  if (config.servers.empty()) view.no_server_text = kNoServerText;
  else if (config.trusted_keys.empty()) view.key_warning = kNoKeyWarning;
  return view;
}

std::string catalog_error_text(const ServerCatalog& catalog) {
  return catalog.result ? std::string() : printable(error_in_german(catalog.result.error()));
}

CatalogRow catalog_row(const ServerModel& server, const std::string& address, const CatalogEntry& entry) {
  CatalogRow row;
  row.action = catalog_action(entry, server.installed_versions());
  row.action_label = catalog_action_label(row.action);
  row.enabled = row.action != CatalogAction::Installed && !server.services().downloads->has_unfinished_job(entry.id);
  row.badges.push_back({"v" + entry.version, kVersionBadgeColour});
  for (const std::string& platform : entry.platforms) row.badges.push_back({platform, kPlatformBadgeColour});
  row.refusal = server.install_refusal(address, entry.id);
  if (row.refusal) row.refusal = printable(error_in_german(*row.refusal));
  row.id = entry.id;
  row.name = printable(entry.name);
  row.description = printable(entry.description);
  return row;
}

ServerView server_view(const ServerModel& server) {
  ServerView view = server_header(server);
  if (view.no_server_text) return view;
  for (const ServerCatalog& catalog : server.catalogs()) {
    ServerBlock block;
    block.server = catalog.server;
    if (!catalog.result) block.error = catalog_error_text(catalog);
    else if (catalog.result->empty()) block.empty_text = kEmptyCatalogText;
    else
      for (const CatalogEntry& entry : *catalog.result) block.rows.push_back(catalog_row(server, block.server, entry));
    view.blocks.push_back(std::move(block));
  }
  return view;
}

}  // namespace ludorin
