#pragma once
// Runs the HTTP client's https requests in one curl multi handle on a
// thread of its own: libcurl multiplexes only within one multi handle, so
// this is where concurrent requests from many threads to one server meet
// and share a single HTTP/2 connection (or, where the server speaks only
// HTTP/1.1, several keep-alive ones).
//
// The caller's handlers never run on that thread, where a slow one would
// hold up every other transfer: head lines and body pieces are handed to
// the requesting thread through a small bounded queue, and a transfer whose
// pieces wait untaken is paused until the caller has taken them.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace ludorin {

// What the requesting thread is told; false from any of them ends the
// transfer.
class HttpReceiver {
 public:
  // One head line as curl hands it over (with its line end).
  virtual bool header(std::string_view line) = 0;
  virtual bool body(std::string_view piece) = 0;
  // After each batch of pieces and at least once per tick while nothing
  // arrives. `activity` grows whenever the transfer receives anything,
  // also bytes curl reads without handing them on.
  virtual bool tick(std::uint64_t activity) = 0;

 protected:
  ~HttpReceiver() = default;
};

struct EngineOutcome {
  CURLcode rc = CURLE_OK;
  // curl or the hand-over had no memory for a piece.
  bool out_of_memory = false;
};

class HttpEngine {
 public:
  // Connections open at once to one host; HTTP/2 needs only one.
  static constexpr long kMaxConnectionsPerHost = 32;

  // Keeps at most `max_idle` unused connections open.
  explicit HttpEngine(std::size_t max_idle);
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  // Runs `easy`, set up except for its header, write and progress
  // callbacks and its private pointer, to its end on the engine thread
  // while the calling thread feeds `receiver`. At most about
  // `hand_over_bytes` of body wait for the caller at once.
  EngineOutcome run(CURL* easy, HttpReceiver& receiver, std::size_t hand_over_bytes,
                    std::chrono::milliseconds tick);

 private:
  struct Request;

  void loop();
  void serve_asks();
  void take_finished();
  void finish(Request& request, CURLcode rc);
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  static int on_progress(void* user, curl_off_t body_total, curl_off_t, curl_off_t, curl_off_t);

  CURLM* const multi_;
  std::mutex mutex_;
  std::vector<Request*> incoming_;  // under mutex_
  bool stopping_ = false;           // under mutex_
  std::vector<Request*> active_;    // engine thread only
  std::thread thread_;              // started by the first request
};

}  // namespace ludorin
