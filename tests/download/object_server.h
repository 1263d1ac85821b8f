#pragma once
// An HTTP/1.1 server on 127.0.0.1 for transfer tests: one request per
// connection, every reply written by the test's handler byte by byte, so it
// can answer a range with 200, cut a body short, send too much, or go
// silent until the test opens its gate. It records each request's target
// and Range header.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/loopback_server.h"

namespace ludorin::test {

class ObjectServer {
 public:
  struct Request {
    std::string target;
    std::string range;  // the Range header's value, empty when none
  };

  class Reply {
   public:
    // A status line, Content-Length (unless negative) and any extra header
    // lines ("Name: value\r\n").
    bool head(int status, long long content_length, std::string_view extra = "");
    // False once the client is gone or the server stops.
    bool send(std::string_view bytes);
    // Blocks until the gate opens or the server stops.
    void hold();

   private:
    friend class ObjectServer;
    Reply(ObjectServer& server, Socket socket) : server_(server), socket_(socket) {}
    ObjectServer& server_;
    Socket socket_;
  };

  using Handler = std::function<void(const Request&, Reply&)>;

  explicit ObjectServer(Handler handler);
  ~ObjectServer();
  ObjectServer(const ObjectServer&) = delete;
  ObjectServer& operator=(const ObjectServer&) = delete;

  // "http://127.0.0.1:{port}"
  std::string base_url() const { return server_.base_url(); }
  std::vector<Request> requests();
  void open_gate();

  // Answers with `content` as a well-behaved server does: 200 with all of
  // it, or 206 with the tail a "bytes={n}-" range asks for.
  static void serve(const std::string& content, const Request& request, Reply& reply);
  // Serves files by request target; 404 for any other.
  static Handler files(std::map<std::string, std::string> by_target);

 private:
  void serve_connection(Socket s);

  Handler handler_;
  std::mutex mutex_;
  std::condition_variable gate_changed_;
  bool gate_open_ = false;
  bool stopping_ = false;
  std::vector<Request> requests_;
  // Last: its threads use everything above.
  LoopbackServer server_;
};

}  // namespace ludorin::test
