/*
 * Each connection runs serve() on a thread of its own, which reads requests one after another,
 * records their targets and sends what the reply function returns. hold_until() arms a barrier
 * that those threads meet in wait_for_company(). The counters, the targets and the barrier share
 * mutex_.
 */
#include "support/keep_alive_server.h"

namespace ludorin::test {
namespace {

std::optional<std::string> reply_ok(const std::string&) { return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"; }

}  // namespace

KeepAliveServer::KeepAliveServer(Reply reply)
    : reply_(reply ? std::move(reply) : Reply(reply_ok)), server_([this](Socket s) { serve(s); }, 64) {}

KeepAliveServer::~KeepAliveServer() {
  {
    std::lock_guard lock(mutex_);
    // Set before server_.stop() joins the serving threads; one still held in wait_for_company()
    // would never end.
    stopping_ = true;
  }
  // Wakes the replies held back; the server wakes the rest.
  changed_.notify_all();
  server_.stop();
}

void KeepAliveServer::hold_until(std::size_t count) {
  std::lock_guard lock(mutex_);
  hold_count_ = count;
  holding_ = 0;
}

std::size_t KeepAliveServer::accepted() {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::size_t KeepAliveServer::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<std::string> KeepAliveServer::targets() {
  std::lock_guard lock(mutex_);
  return targets_;
}

void KeepAliveServer::wait_for_company(std::unique_lock<std::mutex>& lock) {
  if (hold_count_ == 0) return;
  // A waiter compares rounds, so it leaves even if hold_until() has armed a new hold meanwhile.
  // With a count of 2, the first request waits at round 0; the second makes it 1 and wakes it.
  const std::size_t round = released_round_;
  if (++holding_ >= hold_count_) {
    hold_count_ = 0;
    holding_ = 0;
    ++released_round_;
    changed_.notify_all();
    return;
  }
  changed_.wait(lock, [&] { return stopping_ || released_round_ != round; });
}

void KeepAliveServer::serve(Socket s) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    ++accepted_;
  }
  std::string buffer;
  char chunk[4096];
  bool open = true;
  while (open) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      const long n = receive_some(s, chunk, sizeof chunk);
      if (n <= 0) {
        open = false;
        break;
      }
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    if (!open) break;
    const std::string head = buffer.substr(0, end);
    // Bytes past the blank line stay buffered as the start of the next request.
    buffer.erase(0, end + 4);
    const std::size_t first = head.find(' ');
    const std::size_t second = head.find(' ', first + 1);
    // "GET /a HTTP/1.1" has its spaces at 3 and 6, which gives "/a".
    const std::string target = first == std::string::npos ? head : head.substr(first + 1, second - first - 1);
    {
      std::unique_lock lock(mutex_);
      targets_.push_back(target);
      wait_for_company(lock);
      if (stopping_) break;
    }
    const std::optional<std::string> reply = reply_(target);
    if (!reply) continue;  // silent: the next recv() waits until the end
    send_all(s, *reply);
  }
  std::lock_guard lock(mutex_);
  // Connections ended by the server's own shutdown do not count.
  if (!stopping_) ++closed_;
}

}  // namespace ludorin::test
