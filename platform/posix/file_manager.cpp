#include "platform/file_manager.h"

#include "platform/utf8_path.h"

namespace ludorin::platform {

ProcessRequest show_folder_request(const std::filesystem::path& folder) {
  // env does the PATH search that start_process leaves out on purpose.
  return {"/usr/bin/env", {"xdg-open", utf8_text(folder)}, {}, {}};
}

}  // namespace ludorin::platform
