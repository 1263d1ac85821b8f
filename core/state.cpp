#include "core/state.h"

#include <cmath>
#include <iterator>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <utf8.h>

#include "core/atomic_file.h"
#include "core/disregarded_file.h"
#include "core/json_reader.h"
#include "core/paths.h"
#include "core/read_file.h"

namespace ludorin {

void record_start(State& state, const std::string& id, std::uint64_t now) {
  PlayStats& stats = state.play[id];
  stats.launches += 1;
  stats.last_played = now;
}

void record_exit(State& state, const std::string& id, std::uint64_t elapsed_seconds,
                 std::uint64_t now) {
  PlayStats& stats = state.play[id];
  stats.seconds += elapsed_seconds;
  stats.last_played = now;
}

void append_history(State& state, DownloadRecord record) {
  state.history.push_back(std::move(record));
  if (state.history.size() > kHistoryLimit)
    state.history.erase(state.history.begin(),
                        state.history.begin() + static_cast<std::ptrdiff_t>(state.history.size() - kHistoryLimit));
}

namespace {

using json::Document;
using json::Member;
using json::Node;
using json::ObjectReader;

Result<PlayStats> read_play_stats(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "struct PlayStats");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::uint64_t> seconds, last_played, launches;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "seconds") s = obj.take(m, seconds, json::read_u64);
    else if (m.key == "last_played") s = obj.take(m, last_played, json::read_u64);
    else if (m.key == "launches") s = obj.take(m, launches, json::read_u64);
    if (!s) return fail(s.error());
  }
  for (auto [slot, key] : {std::pair{&seconds, "seconds"}, {&last_played, "last_played"}, {&launches, "launches"}})
    if (auto s = obj.require(*slot, key); !s) return fail(s.error());
  return PlayStats{*seconds, *last_played, *launches};
}

Result<std::unordered_map<std::string, PlayStats>> read_play(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "a map");
  if (!obj.ok()) return fail(obj.error());
  std::unordered_map<std::string, PlayStats> play;
  for (const Member& m : obj.members()) {
    auto stats = read_play_stats(doc, m.value);
    if (!stats) return fail(stats.error());
    play[m.key] = *stats;  // a repeated id keeps the last value, as a map does
  }
  return play;
}

Result<DownloadRecord> read_record(const Document& doc, const Node& node) {
  ObjectReader obj(doc, node, "struct DownloadRecord");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::string> name;
  std::optional<std::uint64_t> bytes, finished_at;
  std::optional<double> seconds;
  std::optional<bool> ok;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "name") s = obj.take(m, name, json::read_string);
    else if (m.key == "bytes") s = obj.take(m, bytes, json::read_u64);
    else if (m.key == "seconds") s = obj.take(m, seconds, json::read_f64);
    else if (m.key == "finished_at") s = obj.take(m, finished_at, json::read_u64);
    else if (m.key == "ok") s = obj.take(m, ok, json::read_bool);
    if (!s) return fail(s.error());
  }
  Status s = obj.require(name, "name");
  if (s) s = obj.require(bytes, "bytes");
  if (s) s = obj.require(seconds, "seconds");
  if (s) s = obj.require(finished_at, "finished_at");
  if (s) s = obj.require(ok, "ok");
  if (!s) return fail(s.error());
  return DownloadRecord{*name, *bytes, *seconds, *finished_at, *ok};
}

Result<std::vector<DownloadRecord>> read_history(const Document& doc, const Node& node) {
  if (node.type != Node::Type::Array)
    return fail(doc.error_at(node.end, "invalid type: " + json::describe(node) + ", expected a sequence"));
  std::vector<DownloadRecord> history;
  for (const Node& item : node.items) {
    auto record = read_record(doc, item);
    if (!record) return fail(record.error());
    history.push_back(std::move(*record));
  }
  return history;
}

// A name that is not valid UTF-8 would make the whole file unreadable at the
// next start; its bad bytes are written as U+FFFD instead.
void write_string(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const std::string& s) {
  if (utf8::is_valid(s.begin(), s.end())) {
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
    return;
  }
  std::string fixed;
  utf8::replace_invalid(s.begin(), s.end(), std::back_inserter(fixed));
  w.String(fixed.data(), static_cast<rapidjson::SizeType>(fixed.size()));
}

}  // namespace

Result<State> parse_state(std::string_view text) {
  auto doc = Document::parse(text);
  if (!doc) return fail(doc.error());
  ObjectReader obj(*doc, doc->root(), "struct State");
  if (!obj.ok()) return fail(obj.error());
  std::optional<std::unordered_map<std::string, PlayStats>> play;
  std::optional<std::uint64_t> total;
  std::optional<std::vector<DownloadRecord>> history;
  for (const Member& m : obj.members()) {
    Status s;
    if (m.key == "play") s = obj.take(m, play, read_play);
    else if (m.key == "total_downloaded") s = obj.take(m, total, json::read_u64);
    else if (m.key == "history") s = obj.take(m, history, read_history);
    if (!s) return fail(s.error());
  }
  State state;
  if (play) state.play = std::move(*play);
  if (total) state.total_downloaded = *total;
  if (history) state.history = std::move(*history);
  return state;
}

State load_state(const DataDir& dir) {
  auto bytes = read_file(dir.state_path());
  if (!bytes) return State{};
  auto state = parse_state(*bytes);
  if (!state) {
    dir.disregarded_state().mark();
    return State{};
  }
  return std::move(*state);
}

std::string render_state(const State& state) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("play");
  w.StartObject();
  for (const auto& [id, stats] : state.play) {
    write_string(w, id);
    w.StartObject();
    w.Key("seconds");
    w.Uint64(stats.seconds);
    w.Key("last_played");
    w.Uint64(stats.last_played);
    w.Key("launches");
    w.Uint64(stats.launches);
    w.EndObject();
  }
  w.EndObject();
  w.Key("total_downloaded");
  w.Uint64(state.total_downloaded);
  w.Key("history");
  w.StartArray();
  for (const DownloadRecord& r : state.history) {
    w.StartObject();
    w.Key("name");
    write_string(w, r.name);
    w.Key("bytes");
    w.Uint64(r.bytes);
    w.Key("seconds");
    w.Double(std::isfinite(r.seconds) ? r.seconds : 0.0);  // the writer refuses NaN and infinity
    w.Key("finished_at");
    w.Uint64(r.finished_at);
    w.Key("ok");
    w.Bool(r.ok);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

Status save_state(const DataDir& dir, const State& state) {
  const auto path = dir.state_path();
  if (auto kept = dir.disregarded_state().preserve(path); !kept) return kept;
  return write_file_atomic(path, render_state(state));
}

}  // namespace ludorin
