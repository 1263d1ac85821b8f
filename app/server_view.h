#pragma once
// What the server tab shows: one block per configured server with the
// entries of its catalog, as plain data built from the tab's model.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/badge.h"
#include "app/colour.h"
#include "library/library_entry.h"
#include "server/catalog.h"

namespace ludorin {

class ServerModel;

inline constexpr const char* kServerHeading = "Spiele auf deinen Servern";
inline constexpr const char* kRefreshCatalogsLabel = "Aktualisieren";
inline constexpr const char* kNoServerText =
    "Noch kein Server eingetragen. Unter Einstellungen > Update-Server hinzufügen.";
inline constexpr const char* kNoKeyWarning =
    "Kein Signaturschlüssel eingetragen: Installationen werden abgelehnt. (Einstellungen > Sicherheit)";
inline constexpr const char* kEmptyCatalogText = "Keine Spiele auf diesem Server.";
inline constexpr Rgb kWarningColour{230, 180, 60};
inline constexpr Rgb kVersionBadgeColour{70, 70, 90};
inline constexpr Rgb kPlatformBadgeColour{40, 120, 60};

// What a catalog entry offers, against the installed version of its id.
enum class CatalogAction { Install, Update, Installed };

struct CatalogRow {
  std::string id;
  std::string name;
  std::string description;  // empty: no description line
  std::vector<Badge> badges;  // "v{version}", then one per platform
  CatalogAction action = CatalogAction::Install;
  std::string action_label;  // "Installieren", "Aktualisieren" or the label "Installiert"
  // A button that takes clicks: never for "Installiert", and not while a
  // job for the id is unfinished.
  bool enabled = true;
  // Why the last "Installieren" or "Aktualisieren" was refused, until the
  // next refresh.
  std::optional<std::string> refusal;
  bool operator==(const CatalogRow&) const = default;
};

struct ServerBlock {
  std::string server;  // as configured
  std::optional<std::string> error;       // the error chain, in light red
  std::optional<std::string> empty_text;  // a catalog without entries
  std::vector<CatalogRow> rows;
};

struct ServerView {
  bool spinner = false;  // a refresh is running
  // The servers setting is empty: this text and nothing else.
  std::optional<std::string> no_server_text;
  std::optional<std::string> key_warning;
  std::vector<ServerBlock> blocks;
};

// Id → version of every entry this program installed; a later entry with
// the same id wins.
std::map<std::string, std::string> installed_versions(const std::vector<LibraryEntry>& library);

// "Aktualisieren" only when the catalog's version is newer by version order.
CatalogAction catalog_action(const CatalogEntry& entry, const std::map<std::string, std::string>& installed);
std::string catalog_action_label(CatalogAction action);

ServerView server_view(const ServerModel& server);

}  // namespace ludorin
