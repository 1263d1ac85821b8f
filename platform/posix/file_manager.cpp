#include "platform/file_manager.h"

namespace ludorin::platform {

ProcessRequest show_folder_request(const std::filesystem::path& folder) {
  // env does the PATH search that start_process leaves out on purpose.
  return {"/usr/bin/env", {"xdg-open", folder.string()}, {}, {}};
}

}  // namespace ludorin::platform
