#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A real HTTP server on 127.0.0.1 for one test. Routes go on server() before start().
// Handlers that hold a reply back wait in waitUnlessClosing, which teardown cuts short, so a
// test never waits for its own server to finish a slow answer.
class LoopbackServer {
 public:
  LoopbackServer() : port_(server_.bind_to_any_port("127.0.0.1")) {}

  ~LoopbackServer() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    closingChanged_.notify_all();
    if (!listener_.joinable()) return;
    server_.stop();
    listener_.join();
  }

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& server() { return server_; }

  // Serves from here on: returns once the server takes requests.
  void start() {
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string origin() const { return "http://" + host(); }

  // Sleeps for `period` unless the server is being torn down first; true when it is.
  bool waitUnlessClosing(std::chrono::milliseconds period) {
    std::unique_lock lock(mutex_);
    return closingChanged_.wait_for(lock, period, [this] { return closing_; });
  }

 private:
  httplib::Server server_;
  int port_;
  std::thread listener_;
  std::mutex mutex_;
  std::condition_variable closingChanged_;
  bool closing_ = false;
};
