/*
 * Builds the contents of the server tab from the model's current state as plain data, without
 * changing the model. The installed versions are collected once, and each catalog entry is then
 * held against them to choose its action. Errors, names and descriptions pass through printable()
 * on their way into the view.
 */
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
  // A catalog version equal to or older than the installed one gives Installed, so the tab offers
  // no step back.
  return compare_versions(entry.version, it->second) > 0 ? CatalogAction::Update : CatalogAction::Installed;
}

std::string catalog_action_label(CatalogAction action) {
  switch (action) {
    case CatalogAction::Install: return "Installieren";
    case CatalogAction::Update: return "Aktualisieren";
    case CatalogAction::Installed: return "Installiert";
  }
  // Only a value outside the enum gets here. With no default in the switch, a compiler can warn
  // when a new action has no label.
  return "";
}

ServerView server_view(const ServerModel& server) {
  ServerView view;
  view.spinner = server.catalog_loading();
  const Config& config = server.services().config;
  // Catalogs of an earlier refresh may still be in the model; returning here keeps them out of the
  // view.
  if (config.servers.empty()) {
    view.no_server_text = kNoServerText;
    return view;
  }
  if (config.trusted_keys.empty()) view.key_warning = kNoKeyWarning;
  const auto installed = installed_versions(server.library().entries());
  DownloadManager& downloads = *server.services().downloads;
  // A copy on purpose: the loop moves strings out of it, and the model's catalogs must stay whole
  // for the next call.
  for (ServerCatalog catalog : server.catalogs()) {
    ServerBlock block;
    block.server = std::move(catalog.server);
    if (!catalog.result) {
      block.error = printable(error_in_german(catalog.result.error()));
    } else if (catalog.result->empty()) {
      block.empty_text = kEmptyCatalogText;
    } else {
      for (CatalogEntry& entry : *catalog.result) {
        CatalogRow row;
        row.action = catalog_action(entry, installed);
        row.action_label = catalog_action_label(row.action);
        // A newer version alone does not enable the button; an unfinished job for the same id
        // keeps it off.
        row.enabled = row.action != CatalogAction::Installed && !downloads.has_unfinished_job(entry.id);
        row.badges.push_back({"v" + entry.version, kVersionBadgeColour});
        for (std::string& platform : entry.platforms) row.badges.push_back({std::move(platform), kPlatformBadgeColour});
        // Looked up before `entry.id` is moved into the row below, and with `block.server` because
        // `catalog.server` has already been moved from.
        row.refusal = server.install_refusal(block.server, entry.id);
        if (row.refusal) row.refusal = printable(error_in_german(*row.refusal));
        row.id = std::move(entry.id);
        row.name = printable(entry.name);
        row.description = printable(entry.description);
        block.rows.push_back(std::move(row));
      }
    }
    view.blocks.push_back(std::move(block));
  }
  return view;
}

}  // namespace ludorin
