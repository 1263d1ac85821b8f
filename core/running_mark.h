#pragma once
// A started program's mark in the data directory: a lock file held for as
// long as this process waits for the program, so that any other process
// (ludorin-tool installing an update) can tell that it runs.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/file_lock.h"

namespace ludorin {

std::filesystem::path running_mark_path(const std::filesystem::path& running_dir, std::string_view id);

// Takes the mark of `id`; null when it cannot be had (another process holds
// it, or the folder cannot be written): the program still starts, the mark
// is a courtesy to other processes.
std::shared_ptr<platform::FileLock> take_running_mark(const std::filesystem::path& running_dir, std::string_view id);

// Whether another holder has the mark of `id`: its program runs there.
bool is_marked_running(const std::filesystem::path& running_dir, std::string_view id);

}  // namespace ludorin
