/*
 * Converts play records to and from JSON and builds the names of their files. Reading is driven by
 * tables that tie each key to a member reader and a target field, while render_play_record writes
 * the same keys by hand, so a changed key must change in both places. The names made here are also
 * the filter by which settle_plays picks its files from the folder.
 */
#include "launch/play_record.h"

#include <fmt/format.h>

#include "core/atomic_file.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "platform/utf8_path.h"

namespace ludorin {

namespace {

class IdentityReader final : public json::RecordReader<platform::ProcessIdentity, IdentityReader> {
 public:
  IdentityReader() : RecordReader("struct ProcessIdentity", fields()) {}

 private:
  static Fields fields() {
    using S = IdentityReader;
    using I = platform::ProcessIdentity;
    static constexpr Field kFields[] = {
        {"pid", true, bind<&S::pid_, &I::pid>},
        {"started", true, bind<&S::number_, &I::started>},
    };
    return kFields;
  }
  // Narrows the 64-bit number to the int that holds a process id. The base class reads into
  // value_, and the target is written only after the range check.
  class PidReader final : public json::U64Reader {
   public:
    PidReader& into(int& target) {
      target_ = &target;
      U64Reader::into(value_);
      return *this;
    }
    Status scalar(const json::Scalar& value) override {
      if (auto read = U64Reader::scalar(value); !read) return read;
      // Accepts 1 to 2147483647. Without the upper limit, 2147483648 would turn negative in a
      // 32-bit int.
      if (value_ == 0 || value_ > 0x7fffffff) return fail("invalid value: process id " + std::to_string(value_));
      *target_ = static_cast<int>(value_);
      return {};
    }

   private:
    int* target_ = nullptr;
    std::uint64_t value_ = 0;
  };
  PidReader pid_;
  json::U64Reader number_;
};

class PlayRecordReader final : public json::RecordReader<PlayRecord, PlayRecordReader> {
 public:
  PlayRecordReader() : RecordReader("struct PlayRecord", fields()) {}

 private:
  static Fields fields() {
    using S = PlayRecordReader;
    using R = PlayRecord;
    static constexpr Field kFields[] = {
        {"id", true, bind<&S::id_, &R::id>},
        {"watcher", true, bind<&S::watcher_, &R::watcher>},
        {"started_at", true, bind<&S::number_, &R::started_at>},
        {"seconds", true, bind<&S::number_, &R::seconds>},
        {"seen_at", true, bind<&S::number_, &R::seen_at>},
        {"ended", true, bind<&S::ended_, &R::ended>},
    };
    return kFields;
  }
  json::StringReader id_;
  IdentityReader watcher_;
  // Serves all three number keys of the record; the table binds it to a different field for each.
  json::U64Reader number_;
  json::BoolReader ended_;
};

}  // namespace

std::filesystem::path plays_folder(const std::filesystem::path& data_dir) { return data_dir / "plays"; }

std::filesystem::path play_record_path(const std::filesystem::path& folder, std::string_view name) {
  return platform::join_utf8(folder, std::string(name) + ".json");
}

std::filesystem::path play_lock_path(const std::filesystem::path& folder, std::string_view name) {
  return platform::join_utf8(folder, std::string(name) + ".lock");
}

// The id is left out: it may hold anything a manifest allows, and the
// record names it inside.
std::string new_play_name(std::string_view, int program_pid, std::uint64_t now) {
  // At time 1700000000, process 4242 gives "play-1700000000-4242". Two programs started in the
  // same second still differ by their process ids.
  return fmt::format("play-{}-{}", now, program_pid);
}

// Requires two non-empty groups of digits around one dash. For "play-170-42" the rest is "170-42"
// with the dash at 3; "play--42" fails with the dash at 0, "play-170-" because nothing follows it,
// and a second dash fails the digit test.
bool is_play_name(std::string_view name) {
  if (!name.starts_with("play-")) return false;
  name.remove_prefix(5);
  const auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (i != dash && (name[i] < '0' || name[i] > '9')) return false;
  return true;
}

Result<PlayRecord> parse_play_record(std::string_view text) {
  PlayRecord record;
  PlayRecordReader reader;
  // An error leaves through fail, so a half-filled record never reaches the caller.
  if (auto read = json::read(text, reader.into(record)); !read) return fail(read.error());
  return record;
}

std::string render_play_record(const PlayRecord& r) {
  json::Writer w(json::Writer::Layout::Compact);
  w.begin_object().field("id", r.id);
  w.key("watcher").begin_object();
  w.field("pid", static_cast<std::uint64_t>(r.watcher.pid)).field("started", r.watcher.started);
  w.end_object();
  w.field("started_at", r.started_at).field("seconds", r.seconds).field("seen_at", r.seen_at).field("ended", r.ended);
  w.end_object();
  return w.text();
}

// The watcher may rewrite a record while settle_plays reads it, so the file is replaced through
// write_file_atomic.
Status write_play_record(const std::filesystem::path& folder, std::string_view name, const PlayRecord& record) {
  return write_file_atomic(play_record_path(folder, name), render_play_record(record));
}

}  // namespace ludorin
