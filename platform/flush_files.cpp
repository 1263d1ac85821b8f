#include "platform/flush_files.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace ludorin::platform {

namespace fs = std::filesystem;

namespace {

// Enough flushes in flight for the disk to merge them; more only queue.
constexpr std::size_t kAtOnce = 4;

Status for_each_at_once(const std::vector<fs::path>& paths, Status (*flush)(const fs::path&)) {
  if (paths.empty()) return {};
  std::vector<std::optional<Error>> errors(paths.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < paths.size(); i = next++)
      if (auto flushed = flush(paths[i]); !flushed) errors[i] = flushed.error();
  };
  const std::size_t helpers = std::min(kAtOnce, paths.size()) - 1;
  {
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
  }  // joined here
  for (auto& error : errors)
    if (error) return fail(std::move(*error));
  return {};
}

}  // namespace

Status flush_files(const std::vector<fs::path>& files) {
  if (files.size() > 1)
    for (const fs::path& file : files) start_file_writeback(file);
  return for_each_at_once(files, flush_file_data);
}

Status flush_folders(const std::vector<fs::path>& folders) { return for_each_at_once(folders, flush_folder_entries); }

}  // namespace ludorin::platform
