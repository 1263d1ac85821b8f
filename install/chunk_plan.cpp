#include "install/chunk_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "install/copy_block.h"
#include "platform/input_file.h"
#include "server/safe_path.h"
#include "server/sha256.h"

namespace ludorin {

namespace fs = std::filesystem;

FileEntry chunk_entry(const FileEntry& file, std::size_t i) {
  const Chunk& chunk = file.chunks[i];
  return FileEntry{fmt::format("{} (Teil {} von {})", file.path, i + 1, file.chunks.size()), chunk.size, chunk.sha256};
}

CurrentContent::CurrentContent(fs::path folder) : folder_(std::move(folder)), index_(read_installed_index(folder_)) {
  if (!index_) return;
  for (const FileEntry& file : index_->build.files) {
    auto rel = safe_relative_path(file.path);
    std::error_code ec;
    if (!rel || !fs::is_regular_file(folder_ / *rel, ec)) continue;
    whole_.insert(file.sha256);
    by_path_.try_emplace(*rel, &file);
    // A small file of the current version may be a chunk of a new one.
    note(file.sha256, file.size, file.path, 0);
    std::uint64_t offset = 0;
    for (const Chunk& chunk : file.chunks) {
      note(chunk.sha256, chunk.size, file.path, offset);
      offset += chunk.size;
    }
  }
}

void CurrentContent::note(const std::string& sha256, std::uint64_t size, const std::string& path,
                          std::uint64_t offset) {
  if (size == 0 || size > kLargestLocalChunk) return;
  chunks_.try_emplace(sha256, Located{LocalRange{path, offset}, size});
}

std::optional<FileAssembly> CurrentContent::assembly(const FileEntry& file,
                                                     const std::optional<ChunkParams>& chunking) {
  if (file.chunks.empty() || !index_) return std::nullopt;
  FileAssembly out = locate(file);
  if (chunking && chunking->method == kGearMethod && should_cut(file, out, *chunking)) {
    cut(file.path, *chunking);
    out = locate(file);
  }
  if (std::none_of(out.local.begin(), out.local.end(), [](const auto& range) { return range.has_value(); }))
    return std::nullopt;
  return out;
}

FileAssembly CurrentContent::locate(const FileEntry& file) const {
  FileAssembly out{file.sha256, {}};
  for (const Chunk& chunk : file.chunks) {
    const auto found = chunks_.find(chunk.sha256);
    if (found != chunks_.end() && found->second.size == chunk.size)
      out.local.emplace_back(found->second.range);
    else
      out.local.emplace_back(std::nullopt);
  }
  return out;
}

// Reading the old file of the same path costs as much as hashing it; it
// is read only where its chunks cannot be known otherwise: the index has no
// chunk list for it, or one cut another way. A list from an index that did
// not record its cut counts as cut this way when it yields any chunk.
bool CurrentContent::should_cut(const FileEntry& file, const FileAssembly& found, const ChunkParams& chunking) {
  auto rel = safe_relative_path(file.path);
  if (!rel) return false;
  const auto old = by_path_.find(*rel);
  if (old == by_path_.end() || cut_.contains(*rel)) return false;
  const FileEntry& installed = *old->second;
  if (!installed.chunks.empty()) {
    if (index_->chunking == chunking) return false;
    const bool any = std::any_of(found.local.begin(), found.local.end(), [&](const auto& range) {
      return range && range->path == installed.path;
    });
    if (!index_->chunking && any) return false;
  }
  cut_.insert(*rel);
  return true;
}

void CurrentContent::cut(const std::string& new_path, const ChunkParams& params) {
  auto rel = safe_relative_path(new_path);
  if (!rel) return;
  const std::string& path = by_path_.at(*rel)->path;
  auto file = platform::InputFile::open_below(folder_, *rel);
  if (!file) return;
  GearChunker chunker(params);
  std::optional<Sha256> digest;
  digest.emplace();
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  auto buffer = std::make_unique<char[]>(kInstallCopyBlock);
  while (true) {
    auto n = file->read(buffer.get(), kInstallCopyBlock);
    // What was cut before a read error still counts: a range that is not
    // what it was noted as fails the assembled file's digest, and the
    // ranges are then checked one by one.
    if (!n || *n == 0) break;
    for (std::size_t at = 0; at < *n;) {
      const auto step = chunker.next(buffer.get() + at, *n - at);
      digest->update(buffer.get() + at, step.length);
      length += step.length;
      at += step.length;
      if (!step.cut) continue;
      note(finish_hex(*digest), length, path, start);
      digest.emplace();
      start += length;
      length = 0;
    }
  }
  if (length > 0) note(finish_hex(*digest), length, path, start);
}

}  // namespace ludorin
