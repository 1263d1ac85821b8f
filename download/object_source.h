#pragma once
// Where an object's bytes come from: a file below a folder server, or a
// GET (with a byte range when resuming) from an HTTP server. The HTTP
// client pushes the body as it arrives, so a source is not pulled from:
// it is opened at an offset and hands its bytes, in order, to a sink.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "server/http_client.h"
#include "server/server_address.h"

namespace ludorin {

class ObjectSink {
 public:
  virtual ~ObjectSink() = default;
  // The source stands at the offset; called once, before any byte. An
  // error ends the transfer with it.
  virtual Status opened() = 0;
  // The largest piece wanted now.
  virtual std::size_t read_size() = 0;
  // The next bytes. An error ends the transfer with it; false ends it
  // early without one.
  virtual Result<bool> piece(std::string_view bytes) = 0;
  // Asked while the source waits for the server; true ends the transfer
  // without error.
  virtual bool stop_requested() = 0;
};

struct SourceEnd {
  Status status;
  // The source was reached and the sink told so; a failure after that is
  // one of reading (or of the sink), not of opening.
  bool opened = false;
  // Not opened because the server answers a range request with the whole
  // object, or refuses the range as not satisfiable: the transfer cannot
  // continue, only start again from 0. Any other failure to open (no
  // connection, a missing file, a silent server) says nothing about the
  // partial file.
  bool cannot_continue = false;
  // The server answered over a connection that carries many requests at
  // once (HTTP/2).
  bool multiplexed = false;
};

inline constexpr std::string_view kNoRangeSupport = "Server unterstützt kein Fortsetzen (HTTP-Range)";

// Opens `relative` ("{id}/objects/{sha256}", `total` bytes long) of the
// server at `offset` and reads it to its end into the sink. A folder
// server's path passes the release path rule first. An HTTP request that
// receives nothing for the client's stall timeout fails with "Server sendet
// keine Daten mehr ({t})", one that stays below the client's least rate with
// "Server sendet zu langsam ({rule})", each with the client's error as its
// cause. A partial reply that does not start at `offset` of an object of
// `total` bytes (its Content-Range) cannot continue the partial file.
SourceEnd open_object_source(const ServerAddress& server, std::string_view relative, std::uint64_t offset,
                             std::uint64_t total, HttpClient& http, ObjectSink& sink);

// Whether a Content-Range value ("bytes 100-199/200", the total may be "*")
// starts at `offset` and, where it says so, belongs to an object of `total`
// bytes.
bool range_continues(std::string_view content_range, std::uint64_t offset, std::uint64_t total);

inline constexpr std::string_view kWrongRange = "Server setzt an der falschen Stelle fort (Content-Range)";

}  // namespace ludorin
