#pragma once
// Updates of large files chunk by chunk: a file of the release that comes
// with a chunk list is built from the chunks the current version already
// holds somewhere (in any of its files, at any offset) and from the chunks
// fetched as objects of their own.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/installed_index.h"
#include "server/content_chunks.h"
#include "server/release.h"

namespace ludorin {

// A chunk's bytes in the current version: at `offset` of the file the
// index lists at `path` ("/"-separated, as the index writes it).
struct LocalRange {
  std::string path;
  std::uint64_t offset = 0;
  bool operator==(const LocalRange&) const = default;
};

// How one content of the release is put together: for each chunk of its
// list, in order, where the current version holds it, or nothing when it
// comes from the chunk's object in the job folder.
struct FileAssembly {
  std::string sha256;  // the whole file's, as the release writes it
  std::vector<std::optional<LocalRange>> local;
  bool operator==(const FileAssembly&) const = default;
};

// Larger chunks are never taken from the current version: a chunk is held
// in memory while it is checked. Chunks cut by any valid "chunking" are at
// most this size.
inline constexpr std::uint64_t kLargestLocalChunk = std::uint64_t{64} << 20;

// The fetch-list entry of chunk `i` of `file`; its path names the file and
// the chunk, for the transfer's messages.
FileEntry chunk_entry(const FileEntry& file, std::size_t i);

// What the current version holds, by digest, as its installed-files index
// says: whole files that exist, and the chunks their chunk lists name.
// Files are read only to cut one of them the way a release cuts, for a
// new file of the same path whose chunks the index cannot name.
class CurrentContent {
 public:
  // Nothing is held when the folder has no readable index.
  explicit CurrentContent(std::filesystem::path folder);
  // It points into its own index.
  CurrentContent(const CurrentContent&) = delete;
  CurrentContent& operator=(const CurrentContent&) = delete;

  // Digests of the whole files present.
  const std::set<std::string>& whole_files() const { return whole_; }

  // Where each chunk of `file` lies in the current version; nothing when
  // none of them does (or the file has no chunk list). `chunking` is how
  // the release cut its files; without it no installed file is cut.
  std::optional<FileAssembly> assembly(const FileEntry& file, const std::optional<ChunkParams>& chunking);

 private:
  void note(const std::string& sha256, std::uint64_t size, const std::string& path, std::uint64_t offset);
  // Each chunk of `file` where it was noted.
  FileAssembly locate(const FileEntry& file) const;
  bool should_cut(const FileEntry& file, const FileAssembly& found, const ChunkParams& chunking);
  // Cuts the installed file at the path of `new_path` with `params`,
  // noting every chunk.
  void cut(const std::string& new_path, const ChunkParams& params);

  std::filesystem::path folder_;
  std::optional<InstalledIndex> index_;
  std::set<std::string> whole_;
  struct Located {
    LocalRange range;
    std::uint64_t size = 0;
  };
  std::map<std::string, Located> chunks_;                 // by digest; the first place found
  std::map<std::filesystem::path, const FileEntry*> by_path_;  // present files of the index
  std::set<std::filesystem::path> cut_;                   // files cut already
};

}  // namespace ludorin
