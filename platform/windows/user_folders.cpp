/*
 * Looks up the user's two application data folders: the roaming one can follow the account between
 * machines, the local one stays.
 */
#include "platform/user_folders.h"

#include "platform/windows/known_folder.h"

namespace ludorin::platform {

std::optional<std::filesystem::path> user_data_folder() { return known_folder(FOLDERID_RoamingAppData); }
std::optional<std::filesystem::path> user_local_data_folder() { return known_folder(FOLDERID_LocalAppData); }

}  // namespace ludorin::platform
