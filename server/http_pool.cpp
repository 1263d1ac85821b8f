/*
 * Keeps finished curl easy handles, and with them their open connections, for later requests to
 * the same origin. release() stamps and appends a handle under pool_mutex_, so the deque runs from
 * oldest to newest; acquire() searches from the newest end, and both first drop expired entries
 * from the front. Handles to be closed are gathered under the mutex and closed after it is let go.
 * libcurl's lock callbacks use separate mutexes, one per kind of shared data.
 */
#include "server/http_pool.h"

#include <algorithm>

namespace ludorin {

HttpPool::HttpPool(const Clock& clock, std::chrono::seconds idle_timeout)
    : clock_(clock), idle_timeout_(idle_timeout) {
  share_ = curl_share_init();
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

HttpPool::~HttpPool() {
  // Easy handles go first, as curl_share_cleanup refuses a share that a handle still uses.
  for (const Idle& idle : pool_) curl_easy_cleanup(idle.handle);
  curl_share_cleanup(share_);
}

CURL* HttpPool::acquire(const std::string& origin) {
  std::vector<CURL*> closing;
  CURL* found = nullptr;
  {
    std::lock_guard<std::mutex> guard(pool_mutex_);
    take_expired(closing);
    const auto it = std::find_if(pool_.rbegin(), pool_.rend(), [&](const Idle& i) { return i.origin == origin; });
    if (it != pool_.rend()) {
      found = it->handle;
      // base() of a reverse iterator points one past its element, hence the step by std::next to
      // erase the entry itself.
      pool_.erase(std::next(it).base());
    }
  }
  close(closing);
  return found != nullptr ? found : curl_easy_init();
}

void HttpPool::release(CURL* h, std::string origin) {
  curl_easy_reset(h);
  std::vector<CURL*> closing;
  {
    std::lock_guard<std::mutex> guard(pool_mutex_);
    take_expired(closing);
    pool_.push_back(Idle{h, std::move(origin), clock_.mono()});
    const std::string& key = pool_.back().origin;
    std::size_t same = std::count_if(pool_.begin(), pool_.end(), [&](const Idle& i) { return i.origin == key; });
    // One entry was added, so at most one is over the limit: with three already idle for the
    // origin, same is 4, the oldest goes, and the loop ends before key, a reference into the
    // deque, is read again.
    for (auto it = pool_.begin(); same > kMaxIdlePerOrigin;) {
      if (it->origin != key) {
        ++it;
        continue;
      }
      closing.push_back(it->handle);
      it = pool_.erase(it);
      --same;
    }
    while (pool_.size() > kMaxIdle) {
      closing.push_back(pool_.front().handle);
      pool_.pop_front();
    }
  }
  close(closing);
}

void HttpPool::take_expired(std::vector<CURL*>& closing) {
  const auto now = clock_.mono();
  // With the oldest in front, the first entry still within the timeout ends the search. An age of
  // exactly idle_timeout_ counts as expired.
  while (!pool_.empty() && now - pool_.front().since >= idle_timeout_) {
    closing.push_back(pool_.front().handle);
    pool_.pop_front();
  }
}

// Outside the pool's lock: closing a TLS connection sends its goodbye.
void HttpPool::close(const std::vector<CURL*>& handles) {
  for (CURL* h : handles) curl_easy_cleanup(h);
}

void HttpPool::lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<HttpPool*>(user)->locks_[data].lock();
}

void HttpPool::unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<HttpPool*>(user)->locks_[data].unlock();
}

PooledHandle::~PooledHandle() {
  if (handle != nullptr) {  // resets before the header list goes
    if (keep_) pool_.release(handle, std::move(origin_));
    else curl_easy_cleanup(handle);
  }
  curl_slist_free_all(headers);
}

}  // namespace ludorin
