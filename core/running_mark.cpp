/*
 * Uses one lock file per id as a sign between processes: one side holds the lock, the other probes
 * by trying to take it. The held lock is the mark, so a file left behind unlocked means nothing.
 */
#include "core/running_mark.h"

#include <system_error>

#include "platform/utf8_path.h"

namespace ludorin {

std::filesystem::path running_mark_path(const std::filesystem::path& running_dir, std::string_view id) {
  return platform::join_utf8(running_dir, std::string(id) + ".lock");
}

std::shared_ptr<platform::FileLock> take_running_mark(const std::filesystem::path& running_dir, std::string_view id) {
  std::error_code ec;
  std::filesystem::create_directories(running_dir, ec);
  auto lock = platform::FileLock::try_lock(running_mark_path(running_dir, id));
  if (!lock || !*lock) return nullptr;
  return std::make_shared<platform::FileLock>(std::move(**lock));
}

bool is_marked_running(const std::filesystem::path& running_dir, std::string_view id) {
  std::error_code ec;
  if (!std::filesystem::exists(running_mark_path(running_dir, id), ec)) return false;
  auto lock = platform::FileLock::try_lock(running_mark_path(running_dir, id));
  // An error counts as not running; just a lock found held gives true.
  return lock && !*lock;
}

}  // namespace ludorin
