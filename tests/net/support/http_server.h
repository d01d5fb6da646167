// A small loopback HTTP server for the tests of the HTTP download: it
// listens on 127.0.0.1 only, on a free port, answers each request path with
// a scripted response (404 for any other path) and records the requests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tsrv {

struct scripted_response {
  std::string bytes;
  bool reset = false;  // abort with a reset instead of a close
  int pause_ms = 0;    // wait this long before closing
  int trickle_ms = 0;  // send one byte at a time, this long apart
  size_t trickle_from = 0;  // the bytes before this offset go at once
};

class http_server {
 public:
  http_server() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~http_server() {
    stopping_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  void on(const std::string& path, scripted_response r) {
    std::lock_guard<std::mutex> lock(mutex_);
    responses_[path] = r;
  }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char ch;
      while (request.find("\r\n\r\n") == std::string::npos && read(c, &ch, 1) == 1) request += ch;
      scripted_response r;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        r = responses_.count(path) ? responses_[path] : scripted_response{"HTTP/1.0 404 Not Found\r\n\r\nno", false};
      }
      size_t sent = 0;
      while (sent < r.bytes.size() && !stopping_) {
        size_t chunk = r.bytes.size() - sent;
        if (r.trickle_ms) chunk = sent < r.trickle_from ? r.trickle_from - sent : 1;
        // MSG_NOSIGNAL: a client that gave up must not end the test process.
        ssize_t n = send(c, r.bytes.data() + sent, chunk, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
        if (r.trickle_ms && sent > r.trickle_from) usleep(r.trickle_ms * 1000);
      }
      if (r.pause_ms) usleep(r.pause_ms * 1000);
      if (r.reset) {
        usleep(50000);  // let the bytes arrive before the reset
        linger l = {1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      }
      close(c);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, scripted_response> responses_;
  std::vector<std::string> requests_;
};

}  // namespace tsrv
