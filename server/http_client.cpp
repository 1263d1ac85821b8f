#include "server/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "core/text.h"
#include "platform/env.h"

namespace ludorin {

// The trusted roots, generated at build time from the CA bundle.
extern const unsigned char kCaBundle[];
extern const std::size_t kCaBundleSize;

namespace {

void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The scheme of a URL as curl understands it, or the parser's complaint.
Result<std::string> url_scheme(const std::string& url) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return fail(std::string("out of memory"));
  std::string scheme;
  CURLUcode rc = curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc == CURLUE_OK) {
    char* part = nullptr;
    rc = curl_url_get(handle, CURLUPART_SCHEME, &part, 0);
    if (rc == CURLUE_OK) scheme = part;
    curl_free(part);
  }
  curl_url_cleanup(handle);
  if (rc != CURLUE_OK) return fail(std::string(curl_url_strerror(rc)));
  return scheme;
}

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// What one request learns while curl reports its progress.
struct Transfer {
  const BodySink* body = nullptr;
  const HeadHandler* head = nullptr;
  long pending_status = 0;
  HttpHeaders pending_headers;
  bool head_done = false;        // the final response's head has arrived
  bool following = false;        // the last head was a redirect being followed
  long error_status = 0;         // final status of 400 or above
  bool stopped = false;
  HttpResponse response;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim 1xx).
    t.pending_headers.clear();
    t.following = false;
    const std::size_t space = line.find(' ');
    t.pending_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    return n;
  }
  if (trim_ascii_space(line).empty()) {
    if (t.pending_status < 200) return n;  // interim response
    const bool redirect = t.pending_status >= 300 && t.pending_status < 400 &&
                          std::any_of(t.pending_headers.begin(), t.pending_headers.end(),
                                      [](const auto& h) { return ascii_iequals(h.first, "location"); });
    if (redirect) {
      t.following = true;
      return n;
    }
    t.head_done = true;
    t.response.status = t.pending_status;
    t.response.headers = std::move(t.pending_headers);
    t.pending_headers.clear();
    if (t.response.status >= 400) {
      t.error_status = t.response.status;
      return 0;  // the body of an error is not wanted
    }
    if (t.head != nullptr && *t.head && !(*t.head)(t.response)) {
      t.stopped = true;
      return 0;
    }
    return n;
  }
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos)
    t.pending_headers.emplace_back(std::string(trim_ascii_space(line.substr(0, colon))),
                                   std::string(trim_ascii_space(line.substr(colon + 1))));
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.body != nullptr && *t.body && !(*t.body)(std::string_view(data, n))) {
    t.stopped = true;
    return 0;
  }
  return n;
}

bool is_tls_failure(CURLcode rc) {
  switch (rc) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return true;
    default:
      return false;
  }
}

// The client's description of a failed transfer.
std::string describe_failure(CURLcode rc, const char* error_buffer, bool following, CURL* easy) {
  const std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
  if (is_tls_failure(rc)) return detail;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "host not found";
    case CURLE_COULDNT_CONNECT:
      return "connection failed";
    case CURLE_TOO_MANY_REDIRECTS:
      return "too many redirects";
    case CURLE_URL_MALFORMAT:
      return following ? "redirect failed" : "bad uri: " + detail;
    case CURLE_UNSUPPORTED_PROTOCOL: {
      // Either a redirect to a scheme other than http(s), or a reply that
      // is not HTTP at all (curl calls that an unsupported protocol too).
      char* effective = nullptr;
      curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
      if (following && effective != nullptr) {
        auto scheme = url_scheme(effective);
        if (!scheme || !is_web_scheme(*scheme)) return "redirect failed";
      }
      return "protocol: " + detail;
    }
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_RANGE_ERROR:
      return "protocol: " + detail;
    default:
      return "io: " + detail;
  }
}


}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (ascii_iequals(key, name)) return value;
  return std::nullopt;
}

ProxySettings proxy_settings_from_environment() {
  ProxySettings settings;
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    const auto value = platform::get_env(name);
    if (!value) continue;
    const std::string candidate(trim_ascii_space(*value));
    if (candidate.empty()) continue;
    // A bare "host:port" is an http proxy; anything curl cannot parse is
    // not a proxy address and the next variable is tried.
    CURLU* handle = curl_url();
    if (handle == nullptr) continue;
    const bool valid = curl_url_set(handle, CURLUPART_URL, candidate.c_str(),
                                    CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    curl_url_cleanup(handle);
    if (valid) {
      settings.proxy = candidate;
      break;
    }
  }
  if (auto no_proxy = platform::get_env("NO_PROXY")) settings.no_proxy = *no_proxy;
  else if (auto lower = platform::get_env("no_proxy")) settings.no_proxy = *lower;
  return settings;
}

// TLS sessions and DNS answers are shared by every request through a share
// handle. Connections are not: libcurl does not support one connection cache
// used by concurrent threads. Instead each easy handle keeps its own idle
// connection, and finished handles wait in a pool for the next request, so
// a worker fetching file after file from one server reuses its connection.
struct HttpClient::Shared {
  // At most this many handles wait in the pool, each keeping at most one
  // idle connection: never more than 10 idle connections overall.
  static constexpr std::size_t kMaxIdleHandles = 10;

  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex pool_mutex;
  std::vector<CURL*> pool;

  Shared() {
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~Shared() {
    for (CURL* h : pool) curl_easy_cleanup(h);
    curl_share_cleanup(share);
  }

  CURL* acquire() {
    {
      std::lock_guard<std::mutex> guard(pool_mutex);
      if (!pool.empty()) {
        CURL* h = pool.back();
        pool.pop_back();
        return h;
      }
    }
    return curl_easy_init();
  }
  // Options are cleared; the handle's idle connection stays for reuse.
  void release(CURL* h) {
    curl_easy_reset(h);
    {
      std::lock_guard<std::mutex> guard(pool_mutex);
      if (pool.size() < kMaxIdleHandles) {
        pool.push_back(h);
        return;
      }
    }
    curl_easy_cleanup(h);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Shared*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Shared*>(user)->locks[data].unlock();
  }
};

namespace {

// One request's easy handle, taken from the pool and given back afterwards.
class PooledHandle {
 public:
  explicit PooledHandle(HttpClient::Shared& shared) : shared_(shared), handle(shared.acquire()) {}
  ~PooledHandle() {
    if (handle != nullptr) shared_.release(handle);  // resets before the header list goes
    curl_slist_free_all(headers);
  }
  PooledHandle(const PooledHandle&) = delete;
  PooledHandle& operator=(const PooledHandle&) = delete;

 private:
  HttpClient::Shared& shared_;

 public:
  CURL* const handle;
  curl_slist* headers = nullptr;
};

}  // namespace

HttpClient::HttpClient(ProxySettings proxy) : proxy_(std::move(proxy)) {
  global_init_once();
  shared_ = std::make_unique<Shared>();
}

HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::get(const std::string& url, const HttpHeaders& request_headers,
                                     const BodySink& body, const HeadHandler& head) {
  // Only web addresses are fetched; curl would otherwise speak whatever
  // scheme the text names.
  auto scheme = url_scheme(url);
  if (!scheme) return fail(url, Error("bad uri: " + scheme.error().message()));
  if (!is_web_scheme(*scheme)) return fail(url, Error("bad uri: unsupported scheme " + *scheme));

  PooledHandle easy(*shared_);
  if (easy.handle == nullptr) return fail(url, Error(std::string("io: out of memory")));
  CURL* h = easy.handle;
  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer transfer;
  transfer.body = &body;
  transfer.head = &head;

  for (const auto& [name, value] : request_headers)
    easy.headers = curl_slist_append(easy.headers, (name + ": " + value).c_str());

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // Only the compiled-in roots count; the system store is never read.
  curl_blob ca{const_cast<unsigned char*>(kCaBundle), kCaBundleSize, CURL_BLOB_NOCOPY};
  curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
  curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  // The same for an https:// proxy, which curl would otherwise check
  // against the system's bundle.
  curl_easy_setopt(h, CURLOPT_PROXY_CAINFO_BLOB, &ca);
  curl_easy_setopt(h, CURLOPT_PROXY_CAINFO, nullptr);
  curl_easy_setopt(h, CURLOPT_PROXY_CAPATH, nullptr);
  // Set explicitly (also when empty) so curl's own reading of the
  // environment never applies.
  curl_easy_setopt(h, CURLOPT_PROXY, proxy_.proxy.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, proxy_.no_proxy.c_str());
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // One idle connection per pooled handle, closed after 15 seconds unused.
  curl_easy_setopt(h, CURLOPT_MAXCONNECTS, 1L);
  curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, 15L);
  if (easy.headers != nullptr) curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);

  const CURLcode rc = curl_easy_perform(h);
  if (transfer.error_status != 0)
    return fail(url, Error(fmt::format("http status: {}", transfer.error_status)));
  if (transfer.stopped) {
    transfer.response.stopped = true;
    return std::move(transfer.response);
  }
  if (rc != CURLE_OK) {
    Error cause(describe_failure(rc, error_buffer, transfer.following && !transfer.head_done, h));
    if (transfer.head_done) return fail(std::move(cause));
    return fail(url, std::move(cause));
  }
  if (!transfer.head_done) {
    // No head reached the callback (should not happen with HTTP); take
    // what curl knows.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    if (transfer.response.status >= 400)
      return fail(url, Error(fmt::format("http status: {}", transfer.response.status)));
  }
  return std::move(transfer.response);
}

HttpClient& shared_http_client() {
  // Kept for the whole run (never destroyed), so workers still running at
  // exit cannot meet a dismantled client.
  static HttpClient* const client = new HttpClient(proxy_settings_from_environment());
  return *client;
}

Result<std::string> http_get_whole(HttpClient& client, const std::string& url, std::size_t limit) {
  std::string bytes;
  const BodySink sink = [&](std::string_view piece) {
    const std::size_t room = limit - bytes.size();
    bytes.append(piece.substr(0, room));
    return bytes.size() < limit;
  };
  auto response = client.get(url, {}, sink);
  if (!response) return fail(response.error());
  return bytes;
}

}  // namespace ludorin
