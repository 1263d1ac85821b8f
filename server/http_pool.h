#pragma once
// The HTTP client's shared curl state: one share handle for TLS sessions
// and DNS answers, and a pool of idle easy handles for plain http, each
// keeping its one connection open for the next request to the same origin.
// (https runs in the engine, whose multi handle keeps the connections.)
//
// Connections are not shared through the share handle: libcurl does not
// support one connection cache used by concurrent threads. Instead each
// easy handle keeps its own idle connection, and finished handles wait in
// the pool, so a worker fetching file after file from one server reuses its
// connection.

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/clock.h"

namespace ludorin {

class HttpPool {
 public:
  // A download fetches up to 32 objects at once from one server, and the
  // next objects should find those connections open; a second server's
  // downloads may keep as many.
  static constexpr std::size_t kMaxIdle = 64;
  static constexpr std::size_t kMaxIdlePerOrigin = 32;

  // An idle handle unused for `idle_timeout` (told by `clock`) is closed,
  // not reused.
  HttpPool(const Clock& clock, std::chrono::seconds idle_timeout);
  ~HttpPool();
  HttpPool(const HttpPool&) = delete;
  HttpPool& operator=(const HttpPool&) = delete;

  CURLSH* share() const { return share_; }

  // The newest idle handle for that origin, or a fresh one (null when
  // curl has no memory for one).
  CURL* acquire(const std::string& origin);
  // Options are cleared; the handle's idle connection stays for reuse
  // unless that would exceed a limit, in which case the oldest goes.
  void release(CURL* handle, std::string origin);

 private:
  struct Idle {
    CURL* handle;
    std::string origin;
    std::chrono::steady_clock::time_point since;
  };

  void take_expired(std::vector<CURL*>& closing);
  static void close(const std::vector<CURL*>& handles);
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user);
  static void unlock(CURL*, curl_lock_data data, void* user);

  const Clock& clock_;
  const std::chrono::seconds idle_timeout_;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  std::mutex pool_mutex_;
  std::deque<Idle> pool_;  // oldest first
};

// One request's easy handle, taken from the pool and given back afterwards
// under the origin named in keep_connection(), or closed when the request
// never says so (a failed transfer). Owns the request's header list too.
class PooledHandle {
 public:
  PooledHandle(HttpPool& pool, const std::string& origin) : pool_(pool), handle(pool.acquire(origin)) {}
  ~PooledHandle();
  PooledHandle(const PooledHandle&) = delete;
  PooledHandle& operator=(const PooledHandle&) = delete;

  // Back to the pool under `origin` (where the connection ended up).
  void keep_connection(std::string origin) {
    origin_ = std::move(origin);
    keep_ = true;
  }

 private:
  HttpPool& pool_;
  bool keep_ = false;
  std::string origin_;

 public:
  CURL* const handle;
  curl_slist* headers = nullptr;
};

}  // namespace ludorin
