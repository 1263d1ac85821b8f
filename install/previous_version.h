#pragma once
// The two actions on an installation that need no server: exchanging the
// current version with the one the last install kept, and removing both.
// They only rename or delete the folders of install_folders().

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "platform/error.h"
#include "install/install_release.h"

namespace ludorin {

// Whether "{id}.old" is a folder; false for an id that is no plain folder name.
bool has_previous_version(const std::filesystem::path& install_dir, std::string_view id);

// Exchanges "{id}" and "{id}.old" through "{id}.swap". A failed rename undoes
// the ones before it, newest first, so both versions keep their places; if an
// undo fails too, the error says which folder now holds which version.
Status exchange_previous_version(const std::filesystem::path& install_dir, std::string_view id);
Status exchange_previous_version(const std::filesystem::path& install_dir, std::string_view id,
                                 const RenameFolder& rename);

// Removes "{id}" and then "{id}.old"; "{id}.old" stays when "{id}" could not
// be removed. A staging folder is left alone.
Status remove_installation(const std::filesystem::path& install_dir, std::string_view id);
// The removal of one folder with everything in it, replaceable for a test.
using RemoveFolder = std::function<Status(const std::filesystem::path& folder)>;
Status remove_installation(const std::filesystem::path& install_dir, std::string_view id,
                           const RemoveFolder& remove);

}  // namespace ludorin
