/*
 * Remembers the newest release seen per server and id, and reports when a server falls back behind
 * it. remember_release() takes the lock, reads the file, compares, and writes only when the record
 * changes; check_not_older_than_seen() turns its answer into an error for installs. The nested map
 * readers mirror the file's layout of server, id and release. stale_release_warning() is
 * independent of the file and looks only at the publishing time.
 */
#include "server/releases_seen.h"

#include <fmt/format.h>

#include <system_error>

#include "core/atomic_file.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/read_file.h"
#include "platform/file_lock.h"
#include "server/version_order.h"

namespace ludorin {

namespace {

class SeenReleaseReader final : public json::RecordReader<SeenRelease, SeenReleaseReader> {
 public:
  SeenReleaseReader() : RecordReader("struct SeenRelease", fields()) {}

 private:
  static Fields fields() {
    using S = SeenReleaseReader;
    static constexpr Field kFields[] = {
        {"version", true, bind<&S::version_, &SeenRelease::version>},
        {"published_at", true, bind<&S::time_, &SeenRelease::published_at>},
    };
    return kFields;
  }
  json::StringReader version_;
  json::U64Reader time_;
};

// A JSON object whose every member is read by `Item` into a map entry; a
// repeated key keeps the last value, as a map does.
template <class T, class Item>
class MapReader final : public json::Sink, public json::ObjectSink {
 public:
  MapReader& into(std::map<std::string, T>& target) {
    target_ = &target;
    return *this;
  }
  std::string_view expected() const override { return "a map"; }
  json::ObjectSink* object() override { return this; }
  Result<json::Sink*> member(std::string_view key) override {
    T& value = (*target_)[std::string(key)];
    // Clearing the entry makes a repeated key replace the earlier one entirely: if a server
    // appears twice, the ids of its first object are dropped, not merged with the second.
    value = T{};
    return &item_.into(value);
  }

 private:
  std::map<std::string, T>* target_ = nullptr;
  Item item_;
};

using IdsReader = MapReader<SeenRelease, SeenReleaseReader>;
using ServersReader = MapReader<std::map<std::string, SeenRelease>, IdsReader>;

Result<ReleasesSeen> read_seen_file(const DataDir& dir) {
  std::error_code ec;
  // A missing file is an empty memory, not an error. symlink_status looks at the link itself, so a
  // link with a missing target still counts as present and goes on to read_file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(dir.releases_seen_path(), ec))) return ReleasesSeen{};
  auto bytes = read_file(dir.releases_seen_path());
  if (!bytes) return fail(bytes.error());
  return parse_releases_seen(*bytes);
}

}  // namespace

Result<ReleasesSeen> parse_releases_seen(std::string_view text) {
  ReleasesSeen seen;
  ServersReader reader;
  if (auto read = json::read(text, reader.into(seen)); !read) return fail(read.error());
  return seen;
}

std::string render_releases_seen(const ReleasesSeen& seen) {
  json::Writer w(json::Writer::Layout::Indented);
  w.begin_object();
  for (const auto& [server, ids] : seen) {
    w.key(server).begin_object();
    for (const auto& [id, release] : ids) {
      w.key(id).begin_object();
      w.field("version", release.version).field("published_at", release.published_at);
      w.end_object();
    }
    w.end_object();
  }
  w.end_object();
  return w.text();
}

bool older_than_seen(const Release& release, const SeenRelease& seen) {
  const auto order = compare_versions(release.version, seen.version);
  // The time decides only between equal versions: the same version published at 100 is older than
  // one published at 200, while a higher version is not older even with an earlier time.
  if (order != std::strong_ordering::equal) return order == std::strong_ordering::less;
  return release.published_at < seen.published_at;
}

ReleaseMemory remember_release(const DataDir& dir, const std::string& server_text, const Release& release) {
  std::error_code ec;
  std::filesystem::create_directories(dir.root(), ec);
  // Without the lock the release is judged against what can be read; two
  // checks at once then may both write, and the later one wins.
  auto lock = platform::FileLock::lock(dir.root() / "releases_seen.lock");
  auto seen = read_seen_file(dir);
  // A failed read is marked before going on with an empty memory, so that preserve() below knows
  // of it before the file is replaced.
  if (!seen) dir.disregarded_releases_seen().mark();
  ReleasesSeen memory = seen ? std::move(*seen) : ReleasesSeen{};

  ReleaseMemory out;
  auto& ids = memory[server_text];
  const auto it = ids.find(release.id);
  // Returning here leaves the record alone, so an older release cannot lower the mark that later
  // ones are measured against.
  if (it != ids.end() && older_than_seen(release, it->second)) {
    out.newer_seen = it->second;
    return out;
  }
  const SeenRelease now_seen{release.version, release.published_at};
  // The same version and time again needs no write.
  if (it != ids.end() && it->second == now_seen && seen) return out;
  // Reached only by a release that is new here or not older than the record, so the record can
  // only move forward.
  ids[release.id] = now_seen;
  // The new file is written only if preserve() succeeds. A failed write is ignored on purpose,
  // since the answer in out does not depend on it.
  if (dir.disregarded_releases_seen().preserve(dir.releases_seen_path()))
    (void)write_file_atomic(dir.releases_seen_path(), render_releases_seen(memory));
  return out;
}

Status check_not_older_than_seen(const DataDir& dir, const std::string& server_text, const Release& release) {
  // A release that passes has also gone into the memory by then, unless the write failed, whether
  // or not the install later succeeds.
  if (remember_release(dir, server_text, release).newer_seen) return fail(older_release_text(release.version));
  return {};
}

std::string older_release_text(const std::string& served_version) {
  return fmt::format("Server liefert eine ältere Version als zuvor ({})", served_version);
}

std::optional<std::string> stale_release_warning(const Release& release, std::uint64_t now, std::uint64_t days) {
  // A publishing time in the future gives no warning, and ruling it out keeps the unsigned
  // subtraction below from wrapping around.
  if (days == 0 || release.published_at == 0 || now <= release.published_at) return std::nullopt;
  // Only full days count: with days at 30, an age of 30 days and 23 hours gives 30 and no warning,
  // and the warning starts at 31 full days.
  const std::uint64_t age_days = (now - release.published_at) / 86'400;
  if (age_days <= days) return std::nullopt;
  return fmt::format("Neueste Version des Servers ist {} Tage alt – der Server hängt vielleicht", age_days);
}

}  // namespace ludorin
