/*
 * Streams one object from a folder or over HTTP into a sink, starting at a byte offset. Both
 * readers tell the sink that the source is open before handing it pieces, and take an error or a
 * false from it as the end. The folder reader pulls blocks in a loop. The HTTP reader is called
 * back during the request, so its callbacks only record what happened, and the result is put
 * together after the request returns.
 */
#include "download/object_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "platform/input_file.h"
#include "server/safe_path.h"

namespace ludorin {

namespace {

constexpr std::size_t kBufferSize = 65536;
// The HTTP client's receive buffer when the sink takes whole pieces: fewer,
// larger deliveries from the socket. Under a low limit it stays small, so
// no more than a piece waits for the limiter.
constexpr std::size_t kReceiveBuffer = 512 * 1024;

// Errors up to the seek leave `opened` false; from sink.opened() on, every result carries it as
// true. A folder can seek to any offset, so `cannot_continue` is never set here.
SourceEnd read_folder(const std::filesystem::path& folder, std::string_view relative, std::uint64_t offset,
                      ObjectSink& sink) {
  auto path = safe_relative_path(relative);
  if (!path) return {fail(path.error())};
  auto file = platform::InputFile::open(folder / *path);
  if (!file) return {fail(file.error())};
  if (auto seeked = file->seek(offset); !seeked) return {seeked};
  if (auto ready = sink.opened(); !ready) return {ready, true};
  auto buffer = std::make_unique<std::array<char, kBufferSize>>();
  while (true) {
    // The size is asked for again on each round, so a changed speed limit takes effect with the
    // next block; the buffer caps it.
    auto n = file->read(buffer->data(), std::min(sink.read_size(), kBufferSize));
    if (!n) return {fail(n.error()), true};
    if (*n == 0) return {{}, true};
    auto more = sink.piece(std::string_view(buffer->data(), *n));
    if (!more) return {fail(more.error()), true};
    if (!*more) return {{}, true};
  }
}

// Accepts digits only, over the whole text: "200" gives 200, while "", "20x", "-5" and a number
// too large for 64 bits give nothing.
std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

SourceEnd read_http(const std::string& base_url, std::string_view relative, std::uint64_t offset, std::uint64_t total,
                    HttpClient& http, ObjectSink& sink) {
  const std::string url = base_url + "/" + std::string(relative);
  HttpHeaders headers;
  // An open-ended range, "bytes=100-" for offset 100. From offset 0 no header is sent, so an
  // ordinary full reply is acceptable.
  if (offset > 0) headers.emplace_back("Range", fmt::format("bytes={}-", offset));

  bool opened = false;
  bool multiplexed = false;
  bool refused = false;
  bool wrong_range = false;
  std::optional<Error> sink_error;
  const HeadHandler head = [&](const HttpResponse& response) {
    // Any status but 206 is turned down before its body reaches the sink, since a full reply
    // starts at byte 0 and would be appended at the offset.
    if (offset > 0 && response.status != 206) {
      refused = true;
      return false;
    }
    // Appending a piece from anywhere else would leave a partial file that
    // is no longer a prefix of the object, and every retry would fail.
    if (offset > 0 && !range_continues(response.header("Content-Range").value_or(""), offset, total)) {
      wrong_range = true;
      return false;
    }
    opened = true;
    multiplexed = response.multiplexed;
    auto ready = sink.opened();
    if (!ready) sink_error = ready.error();
    return ready.has_value();
  };
  // The client's pieces are cut to the size the sink wants, which follows
  // the speed limit as it changes.
  const BodySink body = [&](std::string_view data) {
    while (!data.empty()) {
      // At least one byte, because a size of 0 would never shorten `data` and the loop would not
      // end.
      const std::size_t n = std::min(data.size(), std::max<std::size_t>(sink.read_size(), 1));
      auto more = sink.piece(data.substr(0, n));
      if (!more) sink_error = more.error();
      if (!more || !*more) return false;
      data.remove_prefix(n);
    }
    return true;
  };
  // Chosen once per request, while the cutting above follows later changes: a read size of 10000
  // gives a 65536 byte buffer, one of 65536 the large one.
  const std::size_t receive = sink.read_size() < kBufferSize ? kBufferSize : kReceiveBuffer;
  const HttpRequestControl control{.max_piece = receive, .abort = [&] { return sink.stop_requested(); }};

  auto response = http.get(url, headers, body, head, control);
  // The callbacks' own findings come before the client's result, so the caller gets the precise
  // reason and not whatever error the stopped request produced.
  if (refused) return {fail(std::string(kNoRangeSupport)), false, true};
  if (wrong_range) return {fail(std::string(kWrongRange)), false, true};
  if (sink_error) return {fail(*sink_error), opened, false, multiplexed};
  if (!response) {
    // "Range Not Satisfiable": whatever the server holds now, this partial
    // file is not a prefix of it.
    if (offset > 0 && !opened && response.error().chain().back() == "http status: 416")
      return {fail(response.error()), false, true};
    // The wrapping adds a readable message and keeps the client's error as cause; other errors
    // pass unchanged.
    Error error = response.error();
    if (is_stall_error(error))
      error = error.wrap(fmt::format("Server sendet keine Daten mehr ({})", timeout_text(http.stall_timeout())));
    else if (is_slow_error(error))
      error = error.wrap(fmt::format("Server sendet zu langsam ({})", http.slow_rule_text()));
    return {fail(std::move(error)), opened, false, multiplexed};
  }
  return {{}, opened, false, multiplexed};
}

}  // namespace

bool range_continues(std::string_view content_range, std::uint64_t offset, std::uint64_t total) {
  std::string_view rest = content_range;
  if (!rest.starts_with("bytes ")) return false;
  rest.remove_prefix(6);
  const std::size_t dash = rest.find('-');
  const std::size_t slash = rest.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
  const auto first = decimal(rest.substr(0, dash));
  if (!first || *first != offset) return false;
  const std::string_view length = rest.substr(slash + 1);
  if (length == "*") return true;
  const auto whole = decimal(length);
  return whole && *whole == total;
}

SourceEnd open_object_source(const ServerAddress& server, std::string_view relative, std::uint64_t offset,
                             std::uint64_t total, HttpClient& http, ObjectSink& sink) {
  if (server.kind == ServerAddress::Kind::Folder) return read_folder(server.folder, relative, offset, sink);
  return read_http(server.base_url, relative, offset, total, http, sink);
}

}  // namespace ludorin
