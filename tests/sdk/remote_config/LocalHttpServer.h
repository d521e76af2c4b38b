#pragma once
// An HTTP server on 127.0.0.1 inside the test process, for the service stand-ins' tests. Register the
// handlers on server(), then Start(). A fixed port lets a test bring an endpoint back where it was.
#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/core/WorkQueue.h"

namespace wc::sdk::testing {

class LocalHttpServer {
 public:
  LocalHttpServer() = default;
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return server_; }

  // Listens on `port`, or on a free one when 0; returns the port.
  int Start(int port = 0) {
    if (port == 0) {
      port_ = server_.bind_to_any_port("127.0.0.1");
    } else {
      port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) throw std::runtime_error("cannot bind a local HTTP server");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // cpp-httplib 0.11 has no wait_until_ready().
    for (int i = 0; i < 2000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
  }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// A port nothing listens on: bound once, then released.
inline int ClosedPort() {
  LocalHttpServer probe;
  int port = probe.Start();
  probe.Stop();
  return port;
}

// Polls `done` until it holds or `limitSeconds` of wall time pass; returns whether it held. Meanwhile it does
// what a frame would for the services: runs the main loop's share of queued work and takes in what workers
// handed back to the main thread.
template <class Pred>
bool WaitFor(Pred done, double limitSeconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  for (;;) {
    WorkQueue::RunMainLoopSlice(std::chrono::milliseconds(1));
    MainThread::Drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace wc::sdk::testing
