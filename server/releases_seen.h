#pragma once
// "releases_seen.json" in the data directory: per server text and id, the
// newest signed release this machine has seen. A server (a mirror, or
// someone replaying old signed files) that serves an older signed release
// later is then not believed: that release is no update.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/disregarded_file.h"
#include "platform/error.h"
#include "core/paths.h"
#include "server/release.h"

namespace ludorin {

struct SeenRelease {
  std::string version;
  std::uint64_t published_at = 0;
  bool operator==(const SeenRelease&) const = default;
};

// Server text → id → newest release seen.
using ReleasesSeen = std::map<std::string, std::map<std::string, SeenRelease>>;

Result<ReleasesSeen> parse_releases_seen(std::string_view text);
// Indented JSON, servers and ids in byte order.
std::string render_releases_seen(const ReleasesSeen& seen);

// Whether `release` is older than `seen`: a lower version, or the same
// version published earlier.
bool older_than_seen(const Release& release, const SeenRelease& seen);

// What the memory says about a release just verified.
struct ReleaseMemory {
  // The newest release seen before, when the given one is older than it.
  std::optional<SeenRelease> newer_seen;
};

// Compares `release`, verified from `server_text`, with the newest one seen
// from there and remembers it when it is newer. The file is read and
// written under its own lock; an unreadable file counts as empty and is
// kept as "releases_seen.json.broken" by the write. A failed write leaves
// the memory as it was: the release is still judged.
ReleaseMemory remember_release(const DataDir& dir, const std::string& server_text, const Release& release);

// "Server liefert eine ältere Version als zuvor ({version})", the version
// being the older one the server serves now.
std::string older_release_text(const std::string& served_version);

// remember_release for an install: an error with the text above when a
// newer release was seen from that server before, so no install follows a
// server back to an older version.
Status check_not_older_than_seen(const DataDir& dir, const std::string& server_text, const Release& release);

// The warning for a release published more than `days` days before `now`
// (seconds since 1970); none when `days` is 0 or the release carries no
// time.
std::optional<std::string> stale_release_warning(const Release& release, std::uint64_t now, std::uint64_t days);

}  // namespace ludorin
