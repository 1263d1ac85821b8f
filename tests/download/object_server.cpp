/*
 * Plays a scripted HTTP server for transfer tests. For each connection it reads the request head,
 * records the target and Range value under the mutex, then lets the handler write the reply. A
 * handler may block at the gate, which opening the gate or destroying the server releases. A
 * ready-made handler looks contents up by target and sends them whole or from an offset.
 */
#include "object_server.h"

#include "core/text.h"

#include "support/socket.h"

namespace ludorin::test {

ObjectServer::ObjectServer(Handler handler)
    : handler_(std::move(handler)), server_([this](Socket s) { serve_connection(s); }) {}

ObjectServer::~ObjectServer() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a reply that has just tested the flags in hold() cannot miss the
    // wake-up.
    stopping_ = true;
  }
  // Wakes the replies held at the gate; the server wakes the rest.
  gate_changed_.notify_all();
  server_.stop();
}

std::vector<ObjectServer::Request> ObjectServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ObjectServer::open_gate() {
  {
    std::lock_guard lock(mutex_);
    gate_open_ = true;
  }
  gate_changed_.notify_all();
}

void ObjectServer::serve_connection(Socket s) {
  const std::string head = receive_head(s);
  Request request;
  const std::size_t first_space = head.find(' ');
  if (first_space != std::string::npos)
    request.target = head.substr(first_space + 1, head.find(' ', first_space + 1) - first_space - 1);
  std::size_t line_start = head.find("\r\n");
  // Each pass starts at the break before a header line. The loop ends when nothing follows that
  // break, or when the last line had none and line_start is npos.
  while (line_start != std::string::npos && line_start + 2 < head.size()) {
    const std::size_t line_end = head.find("\r\n", line_start + 2);
    const std::string line = head.substr(line_start + 2, line_end - line_start - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && ascii_iequals(line.substr(0, colon), "range"))
      request.range = std::string(trim_ascii_space(line.substr(colon + 1)));
    line_start = line_end;
  }
  {
    std::lock_guard lock(mutex_);
    // Recorded before the handler runs, so a test can see a request whose reply is still held.
    requests_.push_back(request);
  }
  Reply reply(*this, s);
  handler_(request, reply);
  shut_down_sending(s);
  // The client's close, so that the last bytes are not lost to a reset.
  char rest[4096];
  while (receive_some(s, rest, sizeof rest) > 0) {
  }
}

bool ObjectServer::Reply::head(int status, long long content_length, std::string_view extra) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\n";
  if (content_length >= 0) text += "Content-Length: " + std::to_string(content_length) + "\r\n";
  text += extra;
  text += "\r\n";
  return send(text);
}

bool ObjectServer::Reply::send(std::string_view bytes) {
  return send_all(socket_, bytes);
}

void ObjectServer::Reply::hold() {
  std::unique_lock lock(server_.mutex_);
  // Nothing closes the gate again, so once it is open later calls return at once.
  server_.gate_changed_.wait(lock, [this] { return server_.gate_open_ || server_.stopping_; });
}

void ObjectServer::serve(const std::string& content, const Request& request, Reply& reply) {
  std::size_t from = 0;
  // stoull stops at the dash: "bytes=20000-" gives 20000, and an end after it is not read.
  if (request.range.starts_with("bytes=")) from = std::stoull(request.range.substr(6));
  if (from > content.size()) {
    reply.head(416, 0);
    return;
  }
  const std::string_view tail = std::string_view(content).substr(from);
  if (request.range.empty()) {
    reply.head(200, static_cast<long long>(content.size()));
  } else {
    // For 40000 bytes from 20000 the length is 20000 and the range "bytes 20000-39999/40000".
    reply.head(206, static_cast<long long>(tail.size()),
               "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(content.size() - 1) + "/" +
                   std::to_string(content.size()) + "\r\n");
  }
  reply.send(tail);
}

ObjectServer::Handler ObjectServer::files(std::map<std::string, std::string> by_target) {
  return [by_target = std::move(by_target)](const Request& request, Reply& reply) {
    const auto it = by_target.find(request.target);
    if (it == by_target.end()) {
      reply.head(404, 0);
      return;
    }
    serve(it->second, request, reply);
  };
}

}  // namespace ludorin::test
