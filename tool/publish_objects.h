#pragma once
// The object store of a server folder as publish fills it: every build file
// read once, hashed while it is copied, and stored under its digest; a large
// file also cut into chunks on the same pass, each stored as an object too.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "server/release.h"

namespace ludorin::platform {
class NewFile;
}

namespace ludorin::tool {

class ObjectStoreWriter {
 public:
  // `objects` must exist.
  explicit ObjectStoreWriter(std::filesystem::path objects);
  // Removes the temporary files of objects not committed.
  ~ObjectStoreWriter();
  ObjectStoreWriter(const ObjectStoreWriter&) = delete;
  ObjectStoreWriter& operator=(const ObjectStoreWriter&) = delete;

  // Reads `source` once and returns its entry for the manifest at `path`,
  // with a chunk list when it has at least kChunkedFileMinSize bytes.
  // Its bytes go to a temporary file beside the objects, unless `previous`
  // (the entry the last manifest had at this path, cut the same way) names
  // a stored object of the same size: then the file is only hashed, and
  // copied only if it turns out to have changed after all. Chunks already
  // stored are not written again.
  // `what` names the file in messages.
  Result<FileEntry> store(const std::filesystem::path& source, const std::string& path, const std::string& what,
                          const FileEntry* previous);

  // Flushes every new object in one batch, then gives each its name: a name
  // in the store always stands for content on stable storage.
  Status commit();

  const std::filesystem::path& folder() const { return objects_; }
  // Distinct contents met so far and their total size.
  std::size_t object_count() const { return sizes_.size(); }
  std::uint64_t object_bytes() const;

 private:
  bool present(const std::string& sha256, std::uint64_t size) const;
  bool all_present(const std::vector<Chunk>& chunks) const;
  // One pass over `source`: its digest and size, its bytes into `copy` if
  // given, its chunks stored and listed if `cut`.
  Result<FileEntry> read_once(const std::filesystem::path& source, const std::string& path, const std::string& what,
                              platform::NewFile* copy, bool cut);
  // Stores one chunk unless it is there already.
  Status store_chunk(const std::string& sha256, std::string_view bytes, const std::string& what);
  // The bytes of a new object, under a temporary name until commit().
  Status add_pending(const std::string& sha256, std::string_view bytes, const std::string& what);

  std::filesystem::path objects_;
  ChunkParams params_ = default_chunk_params();
  std::unique_ptr<char[]> buffer_;
  std::string piece_;  // the chunk being cut
  std::map<std::string, std::filesystem::path> pending_;  // sha256 to the temporary file
  std::map<std::string, std::uint64_t> sizes_;            // sha256 to size
  unsigned next_temp_ = 0;
};

}  // namespace ludorin::tool
