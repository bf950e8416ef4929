// The service's HTTP(S) front: libmicrohttpd with every input a client controls bounded (the
// request line and headers, the body whatever its transfer encoding, the time a client may
// take, the connections an address may hold), so no client can grow the process or hold up
// the others. The answers themselves come from a handler.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "service.h"

struct MHD_Daemon;

namespace rankd {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as the client sent them, not decoded
  std::string host;    // the Host header
  std::string body;    // never longer than FrontLimits::maxBodyBytes
  std::string client;  // the client's address (see FrontLimits::trustedProxies)
};

using HttpHandler = std::function<Answer(const HttpRequest&)>;

struct FrontLimits {
  size_t maxBodyBytes = 4096;
  // The memory of one connection: the request line and all headers must fit in it, or the
  // request is refused.
  size_t connectionMemory = 16 * 1024;
  unsigned connections = 1000;
  unsigned connectionsPerAddress = 16;  // not applied when trusted proxies are set
  // The time a client has, from connecting or from its previous answer, to send a whole
  // request; also the longest silence allowed.
  unsigned clientSeconds = 10;
  unsigned threads = 4;
  // Peers whose X-Forwarded-For header names the real client. Nobody by default.
  std::vector<std::string> trustedProxies;
};

class HttpFront {
 public:
  HttpFront() = default;
  ~HttpFront() { Stop(); }
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Listens on `host`:`port` (port 0: a free one), over TLS when `certPem` is not empty;
  // false with a message in `error` when it cannot.
  bool Start(const std::string& host, int port, const std::string& certPem,
             const std::string& keyPem, const FrontLimits& limits, HttpHandler handler,
             std::string& error);
  int port() const { return port_; }
  void Stop();

  // Used by the library's callbacks.
  struct Connection;
  struct Request;
  const FrontLimits& limits() const { return limits_; }
  const HttpHandler& handler() const { return handler_; }
  void Track(Connection* c);
  void Forget(Connection* c);
  std::string ClientOf(const std::string& peer, const char* forwardedFor) const;

 private:
  void Watch();

  MHD_Daemon* daemon_ = nullptr;
  int port_ = 0;
  FrontLimits limits_;
  HttpHandler handler_;
  std::string cert_, key_;  // the library reads them for as long as it runs
  std::mutex mutex_;
  std::condition_variable wake_;
  std::unordered_set<Connection*> connections_;
  bool stopping_ = false;
  std::thread watchdog_;
};

// The time of the steady clock in milliseconds.
int64_t NowMs();

}  // namespace rankd
