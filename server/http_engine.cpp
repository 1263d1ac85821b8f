#include "server/http_engine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace ludorin {

// One transfer, shared by the requesting thread and the engine thread
// under its own lock; the fields marked so are the engine's alone.
struct HttpEngine::Request {
  struct Piece {
    bool header;
    std::string bytes;
  };

  CURL* easy = nullptr;
  std::size_t hand_over_bytes = 0;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Piece> pieces;
  std::size_t queued_bytes = 0;
  bool paused = false;         // the engine paused it: the queue was full
  bool resume_wanted = false;  // the caller took the queue of a paused one
  bool cancel_wanted = false;
  bool done = false;
  EngineOutcome outcome;

  std::atomic<std::uint64_t> activity{0};
  curl_off_t body_total = 0;  // engine only
};

HttpEngine::HttpEngine(std::size_t max_idle) : multi_(curl_multi_init()) {
  if (multi_ == nullptr) return;
  curl_multi_setopt(multi_, CURLMOPT_PIPELINING, long{CURLPIPE_MULTIPLEX});
  curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
  curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(max_idle));
}

HttpEngine::~HttpEngine() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) {
    curl_multi_wakeup(multi_);
    thread_.join();
  }
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

EngineOutcome HttpEngine::run(CURL* easy, HttpReceiver& receiver, std::size_t hand_over_bytes,
                              std::chrono::milliseconds tick) {
  if (multi_ == nullptr) return EngineOutcome{CURLE_OUT_OF_MEMORY, true};
  Request request;
  request.easy = easy;
  request.hand_over_bytes = hand_over_bytes;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &request);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &request);
  try {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    incoming_.push_back(&request);
  } catch (const std::exception&) {  // no thread or no room to queue
    return EngineOutcome{CURLE_OUT_OF_MEMORY, true};
  }
  curl_multi_wakeup(multi_);
  // From here on nothing throws: the engine holds the request until done.

  std::deque<Request::Piece> batch;
  bool stop = false;
  bool done = false;
  while (!done && !stop) {
    bool wake = false;
    {
      std::unique_lock<std::mutex> lock(request.mutex);
      request.changed.wait_for(lock, tick, [&] { return !request.pieces.empty() || request.done; });
      batch.swap(request.pieces);
      request.queued_bytes = 0;
      done = request.done;
      if (request.paused) {
        request.paused = false;
        request.resume_wanted = wake = true;
      }
    }
    if (wake) curl_multi_wakeup(multi_);
    for (const Request::Piece& piece : batch) {
      stop = !(piece.header ? receiver.header(piece.bytes) : receiver.body(piece.bytes));
      if (stop) break;
    }
    batch.clear();
    if (!done && !stop) stop = !receiver.tick(request.activity.load(std::memory_order_relaxed));
  }
  std::unique_lock<std::mutex> lock(request.mutex);
  if (!request.done) {
    request.cancel_wanted = true;
    lock.unlock();
    curl_multi_wakeup(multi_);
    lock.lock();
    request.changed.wait(lock, [&] { return request.done; });
  }
  return request.outcome;
}

void HttpEngine::loop() {
  std::vector<Request*> adding;
  int running = 0;
  while (true) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) break;
      adding.swap(incoming_);
    }
    for (Request* request : adding) {
      active_.push_back(request);
      if (curl_multi_add_handle(multi_, request->easy) != CURLM_OK) finish(*request, CURLE_OUT_OF_MEMORY);
    }
    adding.clear();
    serve_asks();
    curl_multi_perform(multi_, &running);
    take_finished();
    // With nothing to run, only a caller's wake-up matters.
    curl_multi_poll(multi_, nullptr, 0, active_.empty() ? 60'000 : 1000, nullptr);
  }
}

// Cancels and resumes what the callers asked for. Pausing and resuming are
// only allowed on the thread that drives the multi handle.
void HttpEngine::serve_asks() {
  for (std::size_t i = 0; i < active_.size();) {
    Request& request = *active_[i];
    bool cancel = false, resume = false;
    {
      std::lock_guard<std::mutex> guard(request.mutex);
      cancel = request.cancel_wanted;
      resume = std::exchange(request.resume_wanted, false);
    }
    if (cancel) {
      curl_multi_remove_handle(multi_, request.easy);
      finish(request, CURLE_ABORTED_BY_CALLBACK);  // takes it out of active_
      continue;
    }
    // Resuming may hand over the data curl kept back, at once.
    if (resume) curl_easy_pause(request.easy, CURLPAUSE_CONT);
    ++i;
  }
}

void HttpEngine::take_finished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* user = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &user);
    const CURLcode rc = message->data.result;
    CURL* easy = message->easy_handle;
    curl_multi_remove_handle(multi_, easy);  // invalidates `message`
    finish(*reinterpret_cast<Request*>(user), rc);
  }
}

// The request leaves the engine for good: once `done` is seen, the caller
// may destroy it.
void HttpEngine::finish(Request& request, CURLcode rc) {
  active_.erase(std::find(active_.begin(), active_.end(), &request));
  std::lock_guard<std::mutex> guard(request.mutex);
  if (request.outcome.rc == CURLE_OK) request.outcome.rc = rc;
  request.done = true;
  request.changed.notify_one();
}

std::size_t HttpEngine::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<Request*>(user);
  const std::size_t n = size * count;
  request.activity.fetch_add(n, std::memory_order_relaxed);
  std::lock_guard<std::mutex> guard(request.mutex);
  if (request.cancel_wanted) return 0;
  try {
    request.pieces.push_back(Request::Piece{true, std::string(data, n)});
  } catch (const std::bad_alloc&) {
    request.outcome.out_of_memory = true;
    return 0;
  }
  request.changed.notify_one();
  return n;
}

std::size_t HttpEngine::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& request = *static_cast<Request*>(user);
  const std::size_t n = size * count;
  std::lock_guard<std::mutex> guard(request.mutex);
  if (request.cancel_wanted) return 0;
  if (request.queued_bytes >= request.hand_over_bytes) {
    // curl keeps the piece and hands it over again once resumed.
    request.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  try {
    request.pieces.push_back(Request::Piece{false, std::string(data, n)});
  } catch (const std::bad_alloc&) {
    request.outcome.out_of_memory = true;
    return 0;
  }
  request.queued_bytes += n;
  request.activity.fetch_add(n, std::memory_order_relaxed);
  request.changed.notify_one();
  return n;
}

int HttpEngine::on_progress(void* user, curl_off_t body_total, curl_off_t, curl_off_t, curl_off_t) {
  auto& request = *static_cast<Request*>(user);
  if (body_total != request.body_total) {
    request.body_total = body_total;
    request.activity.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

}  // namespace ludorin
