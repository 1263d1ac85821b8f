#include "download/object_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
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
    auto n = file->read(buffer->data(), std::min(sink.read_size(), kBufferSize));
    if (!n) return {fail(n.error()), true};
    if (*n == 0) return {{}, true};
    auto more = sink.piece(std::string_view(buffer->data(), *n));
    if (!more) return {fail(more.error()), true};
    if (!*more) return {{}, true};
  }
}

SourceEnd read_http(const std::string& base_url, std::string_view relative, std::uint64_t offset, HttpClient& http,
                    ObjectSink& sink) {
  const std::string url = base_url + "/" + std::string(relative);
  HttpHeaders headers;
  if (offset > 0) headers.emplace_back("Range", fmt::format("bytes={}-", offset));

  bool opened = false;
  bool refused = false;
  std::optional<Error> sink_error;
  const HeadHandler head = [&](const HttpResponse& response) {
    if (offset > 0 && response.status != 206) {
      refused = true;
      return false;
    }
    opened = true;
    auto ready = sink.opened();
    if (!ready) sink_error = ready.error();
    return ready.has_value();
  };
  // The client's pieces are cut to the size the sink wants, which follows
  // the speed limit as it changes.
  const BodySink body = [&](std::string_view data) {
    while (!data.empty()) {
      const std::size_t n = std::min(data.size(), std::max<std::size_t>(sink.read_size(), 1));
      auto more = sink.piece(data.substr(0, n));
      if (!more) sink_error = more.error();
      if (!more || !*more) return false;
      data.remove_prefix(n);
    }
    return true;
  };
  const std::size_t receive = sink.read_size() < kBufferSize ? kBufferSize : kReceiveBuffer;
  const HttpRequestControl control{.max_piece = receive, .abort = [&] { return sink.stop_requested(); }};

  auto response = http.get(url, headers, body, head, control);
  if (refused) return {fail(std::string(kNoRangeSupport)), false, true};
  if (sink_error) return {fail(*sink_error), opened};
  if (!response) {
    // "Range Not Satisfiable": whatever the server holds now, this partial
    // file is not a prefix of it.
    if (offset > 0 && !opened && response.error().chain().back() == "http status: 416")
      return {fail(response.error()), false, true};
    Error error = response.error();
    if (is_stall_error(error))
      error = error.wrap(fmt::format("Server sendet keine Daten mehr ({})", timeout_text(http.stall_timeout())));
    return {fail(std::move(error)), opened};
  }
  return {{}, opened};
}

}  // namespace

SourceEnd open_object_source(const ServerAddress& server, std::string_view relative, std::uint64_t offset,
                             HttpClient& http, ObjectSink& sink) {
  if (server.kind == ServerAddress::Kind::Folder) return read_folder(server.folder, relative, offset, sink);
  return read_http(server.base_url, relative, offset, http, sink);
}

}  // namespace ludorin
