#pragma once
// Installing a downloaded release: the new version is assembled in
// "{id}.staging" next to the current one and exchanged with it by renames,
// so a failure before the exchange never touches the current version.

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "platform/error.h"
#include "install/plan_install.h"

namespace ludorin {

// The folders of one release id inside the install folder.
struct InstallFolders {
  std::filesystem::path target;   // "{id}", the current version
  std::filesystem::path staging;  // "{id}.staging", the new version while it is built
  std::filesystem::path old;      // "{id}.old", the version replaced by the last install
  std::filesystem::path swap;     // "{id}.swap", while previous and current change places
  // "{id}.old.swap": the previous version on its way out while an install
  // exchanges folders, kept until the new version is in place. No id can
  // name it: ids never end in ".swap", and "{id}.old" is no id.
  std::filesystem::path retired;
};
InstallFolders install_folders(const std::filesystem::path& install_dir, std::string_view id);

// Brings the verified object of a file into the job folder, for content the
// current version was meant to supply but does not hold intact.
using FetchObject = std::function<Status(const FileEntry&)>;

// Builds the request's version from the objects in `job_folder` and the
// current version's unchanged files, carries over files the user created,
// and puts it in place of the current version, which becomes "{id}.old".
// A file taken from the current version is read without following links
// and hashed while it is copied; one that does not match the digest it is
// installed under is fetched through `fetch` instead (without it, the
// install ends with "Datei der installierten Version ist verändert: {path}").
// A file the request assembles from chunks takes each from the job folder
// or from its range of the current version, and the whole file is checked
// against its digest. Where it does not match, the ranges are checked one
// by one and those that changed are fetched as their chunks' objects; a
// file that still does not match is fetched whole through `fetch` (without it, the install ends with "Kopieren von {path}:
// Aus Teilen zusammengesetzt passt die Datei nicht zur Prüfsumme des
// Releases").
Status install_release(const InstallRequest& request, const std::filesystem::path& job_folder,
                       const FetchObject& fetch = {});

// The renames of the folder exchange; replaceable so that a test can make
// one fail the way a file held open makes it fail on Windows.
using RenameFolder = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to,
                                        std::error_code& ec)>;
Status install_release(const InstallRequest& request, const std::filesystem::path& job_folder,
                       const RenameFolder& rename, const FetchObject& fetch = {});

}  // namespace ludorin
