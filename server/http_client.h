#pragma once
// The one HTTP client of the process (libcurl). Every request of every
// worker goes through it: TLS sessions and DNS answers are shared between
// threads, and finished requests leave their keep-alive connection in a
// pool for the next one.
//
// Errors follow one rule: a request that fails before the final response's
// head has arrived gives "{url}: {cause}"; a failure while reading the body
// gives the cause alone.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace ludorin {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;   // of the final response, in the order received
  bool stopped = false;  // a handler ended the transfer early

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

class HttpClient {
 public:
  explicit HttpClient(ProxySettings proxy = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // One GET, following up to 10 redirects (http and https only). Statuses
  // of 400 and above are errors ("http status: {code}").
  Result<HttpResponse> get(const std::string& url, const HttpHeaders& request_headers,
                           const BodySink& body, const HeadHandler& head = {});

  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
  ProxySettings proxy_;
};

// The process-wide client, created on first use (once, even when several
// threads ask at the same time) with the proxy from the environment.
HttpClient& shared_http_client();

// Whole-file fetches never hold more than this.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{64} * 1024 * 1024;

// The body, read to its end but at most `limit` bytes: whatever follows is
// not read and is no error.
Result<std::string> http_get_whole(HttpClient& client, const std::string& url,
                                   std::size_t limit = kMaxWholeFileBytes);

}  // namespace ludorin
