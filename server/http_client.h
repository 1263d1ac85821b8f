#pragma once
// The one HTTP client of the process (libcurl). Every request of every
// worker goes through it: TLS sessions and DNS answers are shared between
// threads, and finished requests leave their keep-alive connection for the
// next one (plain http: at most 3 per host and 10 overall, each closed once
// it has been unused for 15 seconds). https speaks HTTP/2 where the server
// offers it, and concurrent requests to one server then share one
// multiplexed connection; otherwise they take up to 32 HTTP/1.1 ones (10
// kept once idle, for 15 seconds).
//
// Errors follow one rule: a request that fails before the final response's
// head has arrived gives "{url}: {cause}"; a failure while reading the body
// gives the cause alone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "platform/error.h"

namespace ludorin {

class HttpEngine;
class HttpPool;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;   // of the final response, in the order received
  bool stopped = false;  // a handler ended the transfer early
  // The reply came over HTTP/2 or later: one connection carries many
  // requests at once.
  bool multiplexed = false;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// Where requests go when a proxy is configured.
struct ProxySettings {
  std::string proxy;     // empty: connect directly
  std::string no_proxy;  // comma-separated hosts that bypass the proxy
};

// The proxy from the environment: the first of ALL_PROXY, all_proxy,
// HTTPS_PROXY, https_proxy, HTTP_PROXY, http_proxy holding a usable
// address; NO_PROXY, else no_proxy, lists the exceptions.
ProxySettings proxy_settings_from_environment();

// Called once the final response's head is in, before any body byte (only
// for statuses below 400). Returning false ends the request without error.
using HeadHandler = std::function<bool(const HttpResponse&)>;
// Called with each piece of the body. Returning false ends the transfer
// without error.
using BodySink = std::function<bool(std::string_view)>;

// What a caller asks of one request beyond its headers.
struct HttpRequestControl {
  // The largest piece handed to the body sink at once (the receive
  // buffer); 0 keeps the client's default.
  std::size_t max_piece = 0;
  // Asked while the request runs, at least about once a second even while
  // nothing arrives; true ends it like a handler returning false.
  std::function<bool()> abort;
  // The whole request, body included, ends in failure after this long
  // ("io: no complete answer within {t}"); 0: no such limit.
  std::chrono::milliseconds time_limit{0};
};

// The client's own time limits. Tests hand in short ones so that a server
// that never answers fails quickly.
struct HttpClientOptions {
  ProxySettings proxy;
  // Connecting, TLS handshake included, gives up after this long
  // ("connection failed").
  std::chrono::milliseconds connect_timeout{30'000};
  // A request that receives no byte for this long fails ("io: ...").
  std::chrono::milliseconds stall_timeout{60'000};
  // A request that receives, head and body together, fewer bytes than this
  // rate over a whole window fails ("io: less than ..."): a server that
  // sends a byte now and then never stalls, but must not hold a transfer
  // for ever. Time spent in the caller's handlers (waiting for the speed
  // limit) does not count.
  std::uint64_t least_bytes_per_second = 1024;
  std::chrono::milliseconds slow_window{60'000};
  // The limit of a whole-file fetch (http_get_whole).
  std::chrono::milliseconds whole_file_limit{60'000};
  // An idle connection unused for this long is closed, not reused.
  std::chrono::seconds idle_timeout{15};
  // Tells the idle connections' age; null means the real clock.
  const Clock* clock = nullptr;
  // Roots trusted beside the compiled-in ones (PEM). Only for code that
  // builds its own client for a server it made itself (tests); never taken
  // from the configuration or the environment.
  std::string extra_roots_pem;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  explicit HttpClient(ProxySettings proxy);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // One GET, following up to 10 redirects (http and https only). The URL
  // is sent as written ("." and ".." segments included); one that is not
  // well formed fails with "bad uri: ..." before anything is sent.
  // Statuses of 400 and above are errors ("http status: {code}").
  Result<HttpResponse> get(const std::string& url, const HttpHeaders& request_headers,
                           const BodySink& body, const HeadHandler& head = {},
                           const HttpRequestControl& control = {});

  std::chrono::milliseconds stall_timeout() const { return options_.stall_timeout; }
  std::chrono::milliseconds whole_file_limit() const { return options_.whole_file_limit; }
  // The least-rate rule as the messages show it: "unter 1 KiB/s seit 60 s".
  std::string slow_rule_text() const;

 private:
  Result<HttpResponse> perform(const std::string& url, const HttpHeaders& request_headers,
                               const BodySink& body, const HeadHandler& head, const HttpRequestControl& control);

  HttpClientOptions options_;
  std::string roots_;  // compiled-in and extra roots together, when there are extra ones
  std::unique_ptr<HttpPool> pool_;
  // Declared after the pool: its transfers use the pool's share handle.
  std::unique_ptr<HttpEngine> engine_;
};

// The error of a request that received nothing for the stall timeout.
bool is_stall_error(const Error& error);
// The error of a request that stayed below the least rate.
bool is_slow_error(const Error& error);
// The error of a request that ran past its time limit.
bool is_time_limit_error(const Error& error);

// A time limit as the client's messages show it: "60 s", or "200 ms" when
// it is not whole seconds.
std::string timeout_text(std::chrono::milliseconds limit);

// The process-wide client, created on first use (once, even when several
// threads ask at the same time) with the proxy from the environment.
HttpClient& shared_http_client();

// Whole-file fetches never hold more than this.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{64} * 1024 * 1024;

// The body, read to its end but at most `limit` bytes: whatever follows is
// not read and is no error. The request ends after the client's
// whole-file limit; `abort` as in HttpRequestControl.
Result<std::string> http_get_whole(HttpClient& client, const std::string& url,
                                   std::size_t limit = kMaxWholeFileBytes, std::function<bool()> abort = {});

}  // namespace ludorin
