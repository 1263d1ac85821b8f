/*
 * Fills the object folder in two phases. Storing a file reads it in blocks, hashes the whole and,
 * for a large file, cuts and hashes chunks too; new contents land under temporary names and are
 * noted in pending_. commit() then flushes these and renames each to its digest. pending_ also
 * counts as stored content, so equal files or chunks within one run are written once. Without a
 * commit() the destructor deletes whatever is still pending.
 */
#include "tool/publish_objects.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/flush_files.h"
#include "platform/input_file.h"
#include "platform/new_file.h"
#include "platform/rename_path.h"
#include "server/sha256.h"

namespace ludorin::tool {

namespace fs = std::filesystem;

namespace {
// Large reads keep the system calls per byte low; hashing at over 1 GB/s
// makes their count matter.
constexpr std::size_t kBuffer = std::size_t{1} << 20;
}  // namespace

ObjectStoreWriter::ObjectStoreWriter(fs::path objects)
    : objects_(std::move(objects)), buffer_(std::make_unique<char[]>(kBuffer)) {}

ObjectStoreWriter::~ObjectStoreWriter() {
  std::error_code ignored;
  for (const auto& [sha256, temp] : pending_) fs::remove(temp, ignored);
}

// Counts contents met, not bytes written: objects already in the folder are included, and a large
// file adds its chunks besides its whole. Two equal 100-byte files without chunks add 100.
std::uint64_t ObjectStoreWriter::object_bytes() const {
  std::uint64_t total = 0;
  for (const auto& [sha256, size] : sizes_) total += size;
  return total;
}

// True for an empty list, so store() checks for that first.
bool ObjectStoreWriter::all_present(const std::vector<Chunk>& chunks) const {
  return std::all_of(chunks.begin(), chunks.end(), [&](const Chunk& c) { return present(c.sha256, c.size); });
}

// Compares only the size on disk, not the content. symlink_status does not follow links, so a link
// under the digest's name does not count as an object.
bool ObjectStoreWriter::present(const std::string& sha256, std::uint64_t size) const {
  if (pending_.contains(sha256)) return true;
  std::error_code ec;
  const fs::path object = objects_ / sha256;
  return fs::is_regular_file(fs::symlink_status(object, ec)) && fs::file_size(object, ec) == size && !ec;
}

Status ObjectStoreWriter::add_pending(const std::string& sha256, std::string_view bytes, const std::string& what) {
  auto temp = platform::NewFile::create_unique(objects_, ".upload-" + std::to_string(next_temp_++) + "-", 0666);
  if (!temp) return fail(what + ": Objekt konnte nicht gespeichert werden", temp.error());
  // Registered before the write, so the destructor also removes a file whose write failed.
  pending_.emplace(sha256, temp->path());
  if (auto written = temp->write(bytes); !written)
    return fail(what + ": Objekt konnte nicht gespeichert werden", written.error());
  return {};
}

Status ObjectStoreWriter::store_chunk(const std::string& sha256, std::string_view bytes, const std::string& what) {
  sizes_.try_emplace(sha256, bytes.size());
  if (present(sha256, bytes.size())) return {};
  return add_pending(sha256, bytes, what);
}

Result<FileEntry> ObjectStoreWriter::read_once(const fs::path& source, const std::string& path,
                                               const std::string& what, platform::NewFile* copy, bool cut) {
  auto in = platform::InputFile::open(source);
  if (!in) return fail(what + " nicht lesbar", in.error());
  Sha256 hash;
  FileEntry entry{path, 0, {}, {}};
  std::optional<GearChunker> chunker;
  std::optional<Sha256> chunk_hash;
  if (cut) {
    chunker.emplace(params_);
    chunk_hash.emplace();
    piece_.clear();
  }
  // Ends the chunk in piece_; a file that needs too many chunks is left whole.
  auto end_chunk = [&]() -> Status {
    const std::string sha256 = finish_hex(*chunk_hash);
    chunk_hash.emplace();
    // Reached when one more chunk ends with the list already full. Dropping the chunker stops the
    // cutting, while the read loop goes on hashing and copying the whole file.
    if (entry.chunks.size() == kMaxChunksPerFile) {
      entry.chunks.clear();
      chunker.reset();
      return {};
    }
    entry.chunks.push_back({sha256, piece_.size()});
    auto stored = store_chunk(sha256, piece_, what);
    piece_.clear();
    return stored;
  };
  for (;;) {
    auto n = in->read(buffer_.get(), kBuffer);
    if (!n) return fail(what + " nicht lesbar", n.error());
    if (*n == 0) break;
    const std::string_view bytes(buffer_.get(), *n);
    hash.update(bytes);
    entry.size += *n;
    if (copy != nullptr)
      if (auto written = copy->write(bytes); !written)
        return fail(what + ": Objekt konnte nicht gespeichert werden", written.error());
    // A chunk may span several reads or end inside one: piece_ and chunk_hash carry over between
    // blocks. The condition tests chunker again because end_chunk can drop it midway.
    for (std::size_t at = 0; chunker && at < bytes.size();) {
      const auto step = chunker->next(bytes.data() + at, bytes.size() - at);
      chunk_hash->update(bytes.data() + at, step.length);
      piece_.append(bytes.data() + at, step.length);
      at += step.length;
      if (step.cut)
        if (auto ended = end_chunk(); !ended) return fail(ended.error());
    }
  }
  // The end of the file rarely falls on a cut, so the remainder becomes the last chunk.
  if (chunker && !piece_.empty())
    if (auto ended = end_chunk(); !ended) return fail(ended.error());
  entry.sha256 = finish_hex(hash);
  return entry;
}

Result<FileEntry> ObjectStoreWriter::store(const fs::path& source, const std::string& path, const std::string& what,
                                           const FileEntry* previous) {
  std::error_code ec;
  // Only a hint for choosing the path; the entry's size is counted from the bytes read. If it
  // fails, the file is treated as not large and the read below reports any error.
  const std::uint64_t listed_size = fs::file_size(source, ec);
  const bool large = !ec && listed_size >= kChunkedFileMinSize;
  if (previous != nullptr && !ec && listed_size == previous->size && present(previous->sha256, previous->size)) {
    // If even one listed chunk is missing, the file is cut again during the hashing pass, which
    // stores the missing ones.
    const bool chunks_stored = !previous->chunks.empty() && all_present(previous->chunks);
    auto hashed = read_once(source, path, what, nullptr, large && !chunks_stored);
    if (!hashed) return hashed;
    if (hashed->sha256 == previous->sha256 && hashed->size == previous->size) {
      // This pass did not cut, so the list comes from the previous entry; equal content cut the
      // same way gives equal chunks.
      if (large && chunks_stored) hashed->chunks = previous->chunks;
      sizes_.try_emplace(hashed->sha256, hashed->size);
      return hashed;
    }
    // Changed without changing its size: the one case that reads twice.
  }

  fs::path temp_path;
  auto copied = [&]() -> Result<FileEntry> {
    // A prefix of its own per file, so finding a free name takes one try.
    auto temp = platform::NewFile::create_unique(objects_, ".upload-" + std::to_string(next_temp_++) + "-", 0666);
    if (!temp) return fail(what + ": Objekt konnte nicht gespeichert werden", temp.error());
    temp_path = temp->path();
    return read_once(source, path, what, &*temp, large);
  }();  // the temporary file is closed here
  // Content is known only after the copy, so a duplicate is dropped here. That includes a file
  // that came out as one chunk, which read_once has already stored under the same digest.
  if (!copied || present(copied->sha256, copied->size)) {
    if (!temp_path.empty()) fs::remove(temp_path, ec);
  } else {
    pending_.emplace(copied->sha256, temp_path);
  }
  if (copied) sizes_.try_emplace(copied->sha256, copied->size);
  return copied;
}

Status ObjectStoreWriter::commit() {
  std::vector<fs::path> temps;
  for (const auto& [sha256, temp] : pending_) temps.push_back(temp);
  // Must come before the first rename. If it fails, no object has received its name and pending_
  // stays whole for the destructor.
  if (auto flushed = platform::flush_files(temps); !flushed)
    return fail("Objekte konnten nicht gespeichert werden", flushed.error());
  while (!pending_.empty()) {
    // Taken out of the map first, so the destructor no longer handles this file. If a later rename
    // fails, objects already renamed stay in the store.
    auto node = pending_.extract(pending_.begin());
    std::error_code ec;
    platform::rename_path(node.mapped(), objects_ / node.key(), ec);
    if (ec) {
      fs::remove(node.mapped(), ec);
      return fail("Objekt " + node.key() + " konnte nicht gespeichert werden", Error(os_error_text(ec)));
    }
  }
  return {};
}

}  // namespace ludorin::tool
