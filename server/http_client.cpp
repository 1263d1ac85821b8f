#include "server/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <tuple>

#include "core/text.h"
#include "platform/env.h"
#include "server/http_engine.h"
#include "server/http_pool.h"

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

// Where a web address connects: "{scheme}://{host}:{port}", the key under
// which idle connections are kept. Fails with the parser's complaint when
// the text is not a well-formed http or https URL.
Result<std::string> web_origin(const std::string& url) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return fail(std::string("out of memory"));
  std::string scheme, host, port;
  CURLUcode rc = curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS);
  for (auto [part, out, flags] : {std::tuple{CURLUPART_SCHEME, &scheme, 0u},
                                  {CURLUPART_HOST, &host, 0u},
                                  {CURLUPART_PORT, &port, unsigned{CURLU_DEFAULT_PORT}}}) {
    if (rc != CURLUE_OK) break;
    char* text = nullptr;
    rc = curl_url_get(handle, part, &text, flags);
    if (rc == CURLUE_OK) *out = text;
    curl_free(text);
  }
  curl_url_cleanup(handle);
  if (rc != CURLUE_OK) return fail(std::string(curl_url_strerror(rc)));
  if (!is_web_scheme(scheme)) return fail("unsupported scheme " + scheme);
  // The parser repairs "http:/host" and "http:///host"; here they are
  // refused, so that a base of "http:" never turns a file name into a host.
  const std::string_view after_scheme = std::string_view(url).substr(scheme.size() + 1);
  if (!after_scheme.starts_with("//") || after_scheme.substr(2).starts_with('/'))
    return fail(std::string(curl_url_strerror(CURLUE_BAD_SLASHES)));
  return scheme + "://" + host + ":" + port;
}

// What one request learns while curl reports its progress.
struct Transfer {
  const BodySink* body = nullptr;
  const HeadHandler* head = nullptr;
  const HttpRequestControl* control = nullptr;
  std::chrono::milliseconds stall_timeout{0};
  std::chrono::steady_clock::time_point last_byte;
  curl_off_t last_body_total = 0;
  bool stalled = false;
  // The least-rate rule: bytes of head and body since the window started.
  std::uint64_t least_bytes_per_window = 0;
  std::chrono::milliseconds slow_window{0};
  std::chrono::steady_clock::time_point window_start;
  std::uint64_t window_bytes = 0;
  bool too_slow = false;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool timed_out = false;
  bool out_of_memory = false;
  // An exception of a handler, thrown on once curl has returned: it must
  // never unwind through curl's own frames.
  std::exception_ptr exception;
  long pending_status = 0;
  bool pending_multiplexed = false;
  HttpHeaders pending_headers;
  bool head_done = false;        // the final response's head has arrived
  bool following = false;        // the last head was a redirect being followed
  long error_status = 0;         // final status of 400 or above
  bool stopped = false;
  HttpResponse response;
};

std::size_t take_header(Transfer& t, std::string_view line) {
  const std::size_t n = line.size();
  t.window_bytes += n;
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim 1xx).
    t.pending_headers.clear();
    t.following = false;
    const std::size_t space = line.find(' ');
    t.pending_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    t.pending_multiplexed = !line.starts_with("HTTP/1") && !line.starts_with("HTTP/0");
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
    t.response.multiplexed = t.pending_multiplexed;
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

std::size_t take_body(Transfer& t, std::string_view piece) {
  const std::size_t n = piece.size();
  t.window_bytes += n;
  if (t.body != nullptr && *t.body && !(*t.body)(piece)) {
    t.stopped = true;
    return 0;
  }
  return n;
}

// Runs a callback's work; any exception ends the transfer (returning 0
// makes curl stop) and is kept for after curl has returned. The time a
// handler spends (waiting for the speed limit, say) is not the server's
// silence, so the stall clock starts when the work is done.
template <class Work>
std::size_t guarded(Transfer& t, Work work) {
  const auto before = std::chrono::steady_clock::now();
  std::size_t taken = 0;
  try {
    taken = work();
  } catch (const std::bad_alloc&) {
    t.out_of_memory = true;
  } catch (...) {
    t.exception = std::current_exception();
  }
  t.last_byte = std::chrono::steady_clock::now();
  t.window_start += t.last_byte - before;
  return taken;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  return guarded(t, [&] { return take_header(t, std::string_view(data, size * count)); });
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  return guarded(t, [&] { return take_body(t, std::string_view(data, size * count)); });
}

// Asks the caller whether to go on and applies the client's time rules;
// true ends the transfer. `received` tells that bytes came in since the
// last call, also ones curl reads without handing them on (the body of a
// redirect being followed).
bool over_limits(Transfer& t, bool received) {
  if (t.control->abort) {
    try {
      if (t.control->abort()) {
        t.stopped = true;
        return true;
      }
    } catch (const std::bad_alloc&) {
      t.out_of_memory = true;
      return true;
    } catch (...) {
      t.exception = std::current_exception();
      return true;
    }
  }
  const auto now = std::chrono::steady_clock::now();
  if (received) t.last_byte = now;
  if (t.deadline && now >= *t.deadline) {
    t.timed_out = true;
    return true;
  }
  if (now - t.window_start >= t.slow_window) {
    if (t.window_bytes < t.least_bytes_per_window) {
      t.too_slow = true;
      return true;
    }
    t.window_start = now;
    t.window_bytes = 0;
  }
  if (now - t.last_byte < t.stall_timeout) return false;
  t.stalled = true;
  return true;
}

// Called by curl at least once a second, also while nothing arrives.
int on_progress(void* user, curl_off_t body_total, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  const bool received = body_total != t.last_body_total;
  t.last_body_total = body_total;
  return over_limits(t, received) ? 1 : 0;
}

// The engine's hand-over, on the requesting thread: the same handlers and
// rules as a transfer curl runs on that thread itself.
class TransferReceiver final : public HttpReceiver {
 public:
  explicit TransferReceiver(Transfer& t) : t_(t) {}

  bool header(std::string_view line) override {
    return guarded(t_, [&] { return take_header(t_, line); }) == line.size();
  }
  bool body(std::string_view piece) override {
    // Pieces curl kept back while paused may come joined.
    const std::size_t most = t_.control->max_piece > 0 ? t_.control->max_piece : piece.size();
    for (std::size_t at = 0; at < piece.size(); at += most) {
      const std::string_view part = piece.substr(at, most);
      if (guarded(t_, [&] { return take_body(t_, part); }) != part.size()) return false;
    }
    return true;
  }
  bool tick(std::uint64_t activity) override {
    const bool received = activity != activity_;
    activity_ = activity;
    return !over_limits(t_, received);
  }

 private:
  Transfer& t_;
  std::uint64_t activity_ = 0;
};

constexpr std::string_view kStallCause = "io: no data received for ";
constexpr std::string_view kSlowCause = "io: less than ";
constexpr std::string_view kTimeLimitCause = "io: no complete answer within ";
constexpr std::string_view kCancelledCause = "io: cancelled";

std::string rate_text(std::uint64_t bytes_per_second) {
  if (bytes_per_second % 1024 == 0) return fmt::format("{} KiB/s", bytes_per_second / 1024);
  return fmt::format("{} B/s", bytes_per_second);
}

// curl refuses a head line it will not hold with an out-of-memory code
// (its text says so only in some builds).
bool is_oversized_header(CURLcode rc, bool head_done) { return rc == CURLE_OUT_OF_MEMORY && !head_done; }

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
    case CURLE_OPERATION_TIMEDOUT:  // only the connect timeout is set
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

bool is_stall_error(const Error& error) {
  return !error.chain().empty() && error.chain().back().starts_with(kStallCause);
}

bool is_slow_error(const Error& error) {
  return !error.chain().empty() && error.chain().back().starts_with(kSlowCause);
}

bool is_time_limit_error(const Error& error) {
  return !error.chain().empty() && error.chain().back().starts_with(kTimeLimitCause);
}

std::string HttpClient::slow_rule_text() const {
  return fmt::format("unter {} seit {}", rate_text(options_.least_bytes_per_second), timeout_text(options_.slow_window));
}

std::string timeout_text(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return fmt::format("{} s", limit.count() / 1000);
  return fmt::format("{} ms", limit.count());
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {
  global_init_once();
  if (!options_.extra_roots_pem.empty())
    roots_ = std::string(reinterpret_cast<const char*>(kCaBundle), kCaBundleSize) + "\n" + options_.extra_roots_pem;
  pool_ = std::make_unique<HttpPool>(options_.clock != nullptr ? *options_.clock : system_clock(),
                                     options_.idle_timeout);
  engine_ = std::make_unique<HttpEngine>(HttpPool::kMaxIdle);
}

HttpClient::HttpClient(ProxySettings proxy) : HttpClient(HttpClientOptions{.proxy = std::move(proxy)}) {}

HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::get(const std::string& url, const HttpHeaders& request_headers,
                                     const BodySink& body, const HeadHandler& head,
                                     const HttpRequestControl& control) {
  try {
    return perform(url, request_headers, body, head, control);
  } catch (const std::bad_alloc&) {
    return fail(url, Error(std::string("io: out of memory")));
  }
}

namespace {

// The request's own state before it starts, its limits set from the
// client's options and the caller's control.
Transfer start_transfer(const HttpClientOptions& options, const BodySink& body, const HeadHandler& head,
                        const HttpRequestControl& control) {
  Transfer transfer;
  transfer.body = &body;
  transfer.head = &head;
  transfer.control = &control;
  transfer.stall_timeout = options.stall_timeout;
  transfer.last_byte = transfer.window_start = std::chrono::steady_clock::now();
  transfer.slow_window = options.slow_window;
  transfer.least_bytes_per_window = options.least_bytes_per_second *
                                    static_cast<std::uint64_t>(options.slow_window.count()) / 1000;
  if (control.time_limit.count() > 0) transfer.deadline = transfer.last_byte + control.time_limit;
  return transfer;
}

// Everything curl is told about one request: address, protocols, trusted
// roots, proxy, connection reuse and time limits. False when the header
// list cannot be built (out of memory).
bool set_up(CURL* h, curl_slist*& headers, const HttpClientOptions& options, CURLSH* share, const curl_blob& roots,
            const std::string& url, const HttpHeaders& request_headers, const HttpRequestControl& control,
            char* error_buffer) {
  for (const auto& [name, value] : request_headers) {
    curl_slist* extended = curl_slist_append(headers, (name + ": " + value).c_str());
    if (extended == nullptr) return false;
    headers = extended;
  }

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // The name is part of what the server is asked for: "." and ".." stay.
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_SHARE, share);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // HTTP/2 where the server offers it in the TLS handshake; plain http
  // stays HTTP/1.1.
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_2TLS});
  // Only the compiled-in roots count; the system store is never read. curl
  // copies the blob's description; the bytes stay where they are.
  curl_blob ca = roots;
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
  curl_easy_setopt(h, CURLOPT_PROXY, options.proxy.proxy.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, options.proxy.no_proxy.c_str());
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // One idle connection per pooled handle; the pool closes it when it is
  // too old, and curl refuses to reuse it by then anyway. (In the engine
  // its multi handle's limit counts instead.)
  curl_easy_setopt(h, CURLOPT_MAXCONNECTS, 1L);
  curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, static_cast<long>(options.idle_timeout.count()));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  if (headers != nullptr) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (control.max_piece > 0) curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(control.max_piece));
  return true;
}

// Head and body go straight to the handlers, on the thread that runs curl.
void hand_over_directly(CURL* h, Transfer& transfer) {
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
}

// How often a caller waiting on the engine checks the time rules and asks
// `abort`: often enough that short limits hold, at least once a second.
std::chrono::milliseconds engine_tick(const HttpClientOptions& options, const HttpRequestControl& control) {
  std::chrono::milliseconds tick{1000};
  for (auto limit : {options.stall_timeout, options.slow_window, control.time_limit})
    if (limit.count() > 0) tick = std::min(tick, std::max(limit / 8, std::chrono::milliseconds(10)));
  return tick;
}

// The body that may wait for the caller before the transfer pauses: two
// receive buffers, so that receiving goes on while the caller writes.
std::size_t hand_over_bytes(const HttpRequestControl& control) {
  return 2 * (control.max_piece > 0 ? control.max_piece : std::size_t{CURL_MAX_WRITE_SIZE});
}

// An easy handle of the engine's, with its header list; connections stay
// with the engine's multi handle, not with the easy handle.
struct EngineHandle {
  EngineHandle() : handle(curl_easy_init()) {}
  ~EngineHandle() {
    if (handle != nullptr) curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
  }
  EngineHandle(const EngineHandle&) = delete;
  EngineHandle& operator=(const EngineHandle&) = delete;
  CURL* const handle;
  curl_slist* headers = nullptr;
};

CURLcode run_in_engine(HttpEngine& engine, const HttpClientOptions& options, CURL* easy, Transfer& transfer,
                       const HttpRequestControl& control) {
  // Requests starting together wait for the first connection to tell
  // whether it multiplexes rather than each opening its own.
  curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
  TransferReceiver receiver(transfer);
  const EngineOutcome ran = engine.run(easy, receiver, hand_over_bytes(control), engine_tick(options, control));
  if (ran.out_of_memory) transfer.out_of_memory = true;
  return ran.rc;
}

// Back to the pool under the origin the connection ended at (the last
// redirect's).
void keep_connection(PooledHandle& easy) {
  char* effective = nullptr;
  curl_easy_getinfo(easy.handle, CURLINFO_EFFECTIVE_URL, &effective);
  if (effective == nullptr) return;
  auto origin = web_origin(effective);
  if (!origin) return;
  easy.keep_connection(std::move(*origin));
}

// What the finished request amounts to: the response, or the error whose
// text says what went wrong (the rule in the header: the URL first unless
// the head had arrived).
Result<HttpResponse> outcome(const HttpClientOptions& options, CURLcode rc, Transfer& transfer, CURL* h,
                             const std::string& url, const char* error_buffer, const HttpRequestControl& control) {
  // A failure before the final head names the URL, and the address a
  // redirect led to where that is where it failed; one in the body does not.
  auto failed = [&](std::string cause) {
    if (transfer.head_done) return fail(Error(std::move(cause)));
    char* effective = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    const bool about_the_redirect = cause == "too many redirects" || cause == "redirect failed";
    if (effective != nullptr && url != effective && !about_the_redirect)
      return fail(url, Error("redirect to " + std::string(effective), Error(std::move(cause))));
    return fail(url, Error(std::move(cause)));
  };
  if (transfer.out_of_memory) return failed("io: out of memory");
  if (transfer.error_status != 0)
    return fail(url, Error(fmt::format("http status: {}", transfer.error_status)));
  if (transfer.stopped) {
    transfer.response.stopped = true;
    return std::move(transfer.response);
  }
  if (transfer.stalled) return failed(std::string(kStallCause) + timeout_text(options.stall_timeout));
  if (transfer.too_slow)
    return failed(fmt::format("{}{} for {}", kSlowCause, rate_text(options.least_bytes_per_second),
                              timeout_text(options.slow_window)));
  if (transfer.timed_out) return failed(std::string(kTimeLimitCause) + timeout_text(control.time_limit));
  if (is_oversized_header(rc, transfer.head_done))
    return failed(std::string("protocol: header too large (") +
                  (error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc)) + ")");
  if (rc != CURLE_OK)
    return failed(describe_failure(rc, error_buffer, transfer.following && !transfer.head_done, h));
  if (!transfer.head_done) {
    // No head reached the callback (should not happen with HTTP); take
    // what curl knows.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    if (transfer.response.status >= 400)
      return fail(url, Error(fmt::format("http status: {}", transfer.response.status)));
  }
  return std::move(transfer.response);
}

}  // namespace

Result<HttpResponse> HttpClient::perform(const std::string& url, const HttpHeaders& request_headers,
                                         const BodySink& body, const HeadHandler& head,
                                         const HttpRequestControl& control) {
  // Only well-formed web addresses are fetched; curl would otherwise repair
  // some and speak whatever scheme the text names.
  auto origin = web_origin(url);
  if (!origin) return fail(url, Error("bad uri: " + origin.error().message()));

  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer transfer = start_transfer(options_, body, head, control);
  const curl_blob roots = roots_.empty()
                              ? curl_blob{const_cast<unsigned char*>(kCaBundle), kCaBundleSize, CURL_BLOB_NOCOPY}
                              : curl_blob{roots_.data(), roots_.size(), CURL_BLOB_NOCOPY};

  // Only TLS can bring HTTP/2, and with it one connection for many
  // requests at once: https goes through the engine. Plain http runs curl
  // on this thread, each pooled handle keeping its own connection.
  if (origin->starts_with("https:")) {
    EngineHandle easy;
    if (easy.handle == nullptr ||
        !set_up(easy.handle, easy.headers, options_, pool_->share(), roots, url, request_headers, control,
                error_buffer))
      return fail(url, Error(std::string("io: out of memory")));
    const CURLcode rc = run_in_engine(*engine_, options_, easy.handle, transfer, control);
    if (transfer.exception) std::rethrow_exception(transfer.exception);
    return outcome(options_, rc, transfer, easy.handle, url, error_buffer, control);
  }

  PooledHandle easy(*pool_, *origin);
  if (easy.handle == nullptr ||
      !set_up(easy.handle, easy.headers, options_, pool_->share(), roots, url, request_headers, control, error_buffer))
    return fail(url, Error(std::string("io: out of memory")));
  hand_over_directly(easy.handle, transfer);

  const CURLcode rc = curl_easy_perform(easy.handle);
  if (rc == CURLE_OK) keep_connection(easy);
  if (transfer.exception) std::rethrow_exception(transfer.exception);
  return outcome(options_, rc, transfer, easy.handle, url, error_buffer, control);
}

HttpClient& shared_http_client() {
  // Kept for the whole run (never destroyed), so workers still running at
  // exit cannot meet a dismantled client.
  static HttpClient* const client = new HttpClient(proxy_settings_from_environment());
  return *client;
}

Result<std::string> http_get_whole(HttpClient& client, const std::string& url, std::size_t limit,
                                   std::function<bool()> abort) {
  std::string bytes;
  const BodySink sink = [&](std::string_view piece) {
    const std::size_t room = limit - bytes.size();
    bytes.append(piece.substr(0, room));
    return bytes.size() < limit;
  };
  const HttpRequestControl control{.abort = abort, .time_limit = client.whole_file_limit()};
  auto response = client.get(url, {}, sink, {}, control);
  if (!response) return fail(response.error());
  // Stopped by the caller rather than by the limit: what arrived is no file.
  if (response->stopped && abort && abort()) return fail(url, Error(std::string(kCancelledCause)));
  return bytes;
}

}  // namespace ludorin
