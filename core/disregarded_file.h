#pragma once
// A settings or state file that could not be used at startup is not thrown
// away silently: the first save keeps it as "<name>.broken" (replacing an
// older one) before writing the new file.

#include <atomic>
#include <filesystem>
#include <optional>

#include "platform/error.h"

namespace ludorin {

// What a reader found at startup: the value in use, and why the file on disk
// was disregarded (none when it was used or missing).
template <class T>
struct Loaded {
  T value;
  std::optional<Error> problem;
};

class DisregardedFile {
 public:
  void mark() { pending_.store(true); }
  void clear() { pending_.store(false); }
  bool pending() const { return pending_.load(); }

  // When marked, copies `path` to "<path>.broken" (durably, through
  // write_file_atomic) and clears the mark. A failed copy keeps the mark and
  // is returned, so the caller does not overwrite the only copy of the
  // user's text.
  Status preserve(const std::filesystem::path& path);

 private:
  std::atomic<bool> pending_{false};
};

}  // namespace ludorin
