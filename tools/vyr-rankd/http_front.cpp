// The HTTP(S) front over libmicrohttpd. The library bounds what it buffers per connection
// (request line and headers), the connections in all and per address, and the silence it
// waits through; this file adds what it leaves to us: a body bound that holds for chunked
// bodies too, a deadline for a whole request (a client that trickles a byte now and then is
// cut off), the raw request target (the score request repeats a key on purpose) and the
// client address behind a trusted proxy.
#include "http_front.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace rankd {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One client connection, watched for its deadline.
struct HttpFront::Connection {
  int fd = -1;
  std::atomic<int64_t> deadlineMs{0};
  bool cut = false;  // guarded by the front's mutex
};

// One request while it comes in.
struct HttpFront::Request {
  std::string target;
  std::string body;
  bool headersSeen = false;
};

namespace {

HttpFront::Connection* ConnectionOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<HttpFront::Connection*>(info->socket_context) : nullptr;
}

// Gives the client `clientSeconds` from now for what comes next on this connection.
void ExtendDeadline(HttpFront& front, MHD_Connection* connection) {
  if (auto* c = ConnectionOf(connection))
    c->deadlineMs = NowMs() + 1000 * int64_t(front.limits().clientSeconds);
}

std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (!address) return "";
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    // An IPv4 client of a service listening on IPv6 is named as IPv4, as it is everywhere else.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
  }
  return text;
}

// An address in one spelling, or "" when `text` is not an address.
std::string Normalised(const std::string& text) {
  unsigned char bytes[sizeof(in6_addr)];
  char out[INET6_ADDRSTRLEN] = "";
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
    inet_ntop(AF_INET, bytes, out, sizeof out);
  } else if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
    inet_ntop(AF_INET6, bytes, out, sizeof out);
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

MHD_Result Send(HttpFront& front, MHD_Connection* connection, const Answer& answer) {
  MHD_Response* response = MHD_create_response_from_buffer(
      answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  if (!answer.status.empty())
    MHD_add_response_header(response, "X-MORVAN-STATUS", answer.status.c_str());
  MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  if (!answer.cacheControl.empty())
    MHD_add_response_header(response, "Cache-Control", answer.cacheControl.c_str());
  ExtendDeadline(front, connection);  // the time to take the answer
  const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.httpStatus), response);
  MHD_destroy_response(response);
  return queued;
}

// An announced length the service will not read.
bool TooLong(const char* contentLength, size_t limit) {
  if (!contentLength) return false;
  const std::string text = Trimmed(contentLength);
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != text.npos)
    return true;
  return std::stoull(text) > limit;
}

MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* /*url*/, const char* method,
                     const char* /*version*/, const char* uploadData, size_t* uploadSize,
                     void** requestSlot) {
  auto& front = *static_cast<HttpFront*>(cls);
  auto* request = static_cast<HttpFront::Request*>(*requestSlot);
  if (!request) return MHD_NO;  // the target was never seen: nothing sensible to answer
  if (!request->headersSeen) {
    request->headersSeen = true;
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (TooLong(length, front.limits().maxBodyBytes))
      return Send(front, connection, {413, "NG", ""});  // the body is never read
    return MHD_YES;
  }
  if (uploadData && *uploadSize > 0) {
    // A body past the bound, however it is encoded, ends the connection: no answer may be
    // queued while a body is coming in.
    if (request->body.size() + *uploadSize > front.limits().maxBodyBytes) return MHD_NO;
    request->body.append(uploadData, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  HttpRequest whole;
  whole.method = method;
  whole.target = std::move(request->target);
  whole.body = std::move(request->body);
  if (const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host"))
    whole.host = host;
  const MHD_ConnectionInfo* peer =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  whole.client =
      front.ClientOf(AddressText(peer ? peer->client_addr : nullptr),
                     MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Forwarded-For"));
  return Send(front, connection, front.handler()(whole));
}

// Called once the request line is in, before the target is decoded.
void* OnTarget(void* /*cls*/, const char* uri, MHD_Connection* /*connection*/) {
  auto* request = new HttpFront::Request;
  request->target = uri;
  return request;
}

void OnCompleted(void* cls, MHD_Connection* connection, void** requestSlot,
                 MHD_RequestTerminationCode) {
  delete static_cast<HttpFront::Request*>(*requestSlot);
  *requestSlot = nullptr;
  ExtendDeadline(*static_cast<HttpFront*>(cls), connection);  // for a next request
}

void OnConnection(void* cls, MHD_Connection* connection, void** socketSlot,
                  MHD_ConnectionNotificationCode code) {
  auto& front = *static_cast<HttpFront*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* c = new HttpFront::Connection;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    c->fd = info ? info->connect_fd : -1;
    c->deadlineMs = NowMs() + 1000 * int64_t(front.limits().clientSeconds);
    *socketSlot = c;
    front.Track(c);
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    // The library closes the socket only after this call, so the watchdog never touches a
    // descriptor that another connection may have been given since.
    auto* c = static_cast<HttpFront::Connection*>(*socketSlot);
    front.Forget(c);
    delete c;
    *socketSlot = nullptr;
  }
}

}  // namespace

void HttpFront::Track(Connection* c) {
  std::lock_guard lock(mutex_);
  connections_.insert(c);
}

void HttpFront::Forget(Connection* c) {
  std::lock_guard lock(mutex_);
  connections_.erase(c);
}

std::string HttpFront::ClientOf(const std::string& peer, const char* forwardedFor) const {
  bool trusted = false;
  for (const auto& proxy : limits_.trustedProxies) trusted = trusted || Normalised(proxy) == peer;
  if (!trusted || !forwardedFor) return peer;
  // The last entry is the one the proxy itself added; those before it are the client's word.
  std::string last = forwardedFor;
  const size_t comma = last.rfind(',');
  if (comma != std::string::npos) last = last.substr(comma + 1);
  const std::string client = Normalised(Trimmed(last));
  return client.empty() ? peer : client;
}

void HttpFront::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(200));
    const int64_t now = NowMs();
    for (Connection* c : connections_) {
      if (c->cut || c->fd < 0 || c->deadlineMs.load() > now) continue;
      // Ends the exchange: the library sees the connection closed and cleans it up.
      shutdown(c->fd, SHUT_RDWR);
      c->cut = true;
    }
  }
}

bool HttpFront::Start(const std::string& host, int port, const std::string& certPem,
                      const std::string& keyPem, const FrontLimits& limits, HttpHandler handler,
                      std::string& error) {
  limits_ = limits;
  handler_ = std::move(handler);
  cert_ = certPem;
  key_ = keyPem;
  const bool tls = !cert_.empty();
  if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
    error = "this build of libmicrohttpd has no TLS";
    return false;
  }

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
    error = "cannot resolve " + host;
    return false;
  }
  sockaddr_storage address{};
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  const bool v6 = address.ss_family == AF_INET6;
  if (v6) {
    reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(uint16_t(port));
  } else {
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(uint16_t(port));
  }

  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD;
  flags |= MHD_is_feature_supported(MHD_FEATURE_EPOLL) == MHD_YES ? MHD_USE_EPOLL : MHD_USE_POLL;
  if (v6) flags |= MHD_USE_IPv6;
  if (tls) flags |= MHD_USE_TLS;
  // Behind a proxy every client arrives from the proxy's address: the proxy limits them.
  const unsigned perAddress = limits_.trustedProxies.empty() ? limits_.connectionsPerAddress : 0;
  std::vector<MHD_OptionItem> options = {
      {MHD_OPTION_SOCK_ADDR, 0, &address},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(limits_.connectionMemory), nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, intptr_t(limits_.connections), nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(perAddress), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(limits_.clientSeconds), nullptr},
      {MHD_OPTION_THREAD_POOL_SIZE, intptr_t(limits_.threads), nullptr},
      {MHD_OPTION_URI_LOG_CALLBACK, intptr_t(&OnTarget), this},
      {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&OnCompleted), this},
      {MHD_OPTION_NOTIFY_CONNECTION, intptr_t(&OnConnection), this},
  };
  if (tls) {
    options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(cert_.c_str())});
    options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(key_.c_str())});
  }
  options.push_back({MHD_OPTION_END, 0, nullptr});

  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  watchdog_ = std::thread([this] { Watch(); });
  daemon_ = MHD_start_daemon(flags, uint16_t(port), nullptr, nullptr, &OnRequest, this,
                             MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
  if (!daemon_) {
    error =
        tls ? "cannot listen there, or cannot use the certificate and key" : "cannot listen there";
    Stop();
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  return true;
}

void HttpFront::Stop() {
  if (daemon_) {
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watchdog_.joinable()) watchdog_.join();
}

}  // namespace rankd
