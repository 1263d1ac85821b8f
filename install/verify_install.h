#pragma once
// Checking an installed version against its installed-files index: every
// file is hashed again and compared with what the install put there.
// Repairing brings back exactly the damaged files, in place, from objects
// verified against the signed release of the installed version; files the
// index does not list are the user's and are never touched.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "install/installed_index.h"
#include "install/plan_install.h"

namespace ludorin {

struct InstallCheck {
  std::string version;               // the installed version, from the index
  std::vector<std::string> changed;  // paths as the release writes them
  std::vector<std::string> missing;
  std::vector<std::string> extra;    // found, listed nowhere ("/"-separated)
  // The release files to fetch again: those changed or missing, each
  // digest once.
  std::vector<FileEntry> damaged;
  bool whole() const { return changed.empty() && missing.empty(); }
};

struct CheckControl {
  // Bytes hashed so far and in all; called between blocks.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Polled between blocks: a true ends the check with "Prüfung abgebrochen".
  std::function<bool()> cancelled;
};

// Errors: no readable index ("Kein lesbarer Installationsindex in {folder}"),
// a cancel, or a file that exists but cannot be read.
Result<InstallCheck> check_install(const std::filesystem::path& version_folder, const CheckControl& control = {});

// Where a repair comes from: the update server the installed version's
// manifest names, and the release it serves now, verified against the keys.
struct RepairSource {
  std::string server;  // as the manifest writes it
  Release release;
};

// Errors: no update server in the manifest ("Kein Update-Server für {id}
// eingetragen"), or the fetch's; `abort` ends the fetch early.
Result<RepairSource> fetch_repair_source(const std::filesystem::path& version_folder, const std::string& id,
                                         const std::vector<std::string>& trusted_keys,
                                         const std::function<bool()>& abort = {});

// The request that fetches exactly the damaged files of `check` from the
// server's release: refused unless that release is the installed version
// with the installed build ("Server bietet Version {installed} nicht mehr
// an (aktuell {served}) – bitte normal aktualisieren").
Result<InstallRequest> plan_repair(const std::filesystem::path& install_dir, const std::string& server_text,
                                   const Release& release, const InstallCheck& check);

// The install step of a repair: puts each object of the request's fetch
// list in place of every path of the build that has its digest, each
// through a temporary sibling and a rename. Nothing else in the folder
// changes, the previous version ("{id}.old") neither.
Status repair_release(const InstallRequest& request, const std::filesystem::path& job_folder);

}  // namespace ludorin
