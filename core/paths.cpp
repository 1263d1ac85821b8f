#include "core/paths.h"

#include "platform/user_folders.h"

namespace ludorin {

std::filesystem::path data_dir() {
  auto base = platform::user_data_folder();
  if (!base || base->empty()) return std::filesystem::path(".") / "ludorin";
  return *base / "ludorin";
}

std::filesystem::path config_path(const std::filesystem::path& data_dir) { return data_dir / "config.toml"; }
std::filesystem::path state_path(const std::filesystem::path& data_dir) { return data_dir / "state.json"; }

DataDir::DataDir(std::filesystem::path root) : root_(std::move(root)), marks_(std::make_shared<Marks>()) {}

}  // namespace ludorin
