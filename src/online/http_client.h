// The request layer beneath the ranking requests: one blocking GET or POST exchange, the whole
// answer body and the service's status header. The exchange runs through a transport chosen
// once (libcurl by default; tests may put a fake in its place).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vyr {

struct OnlineSettingsRecord;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What the transport is asked to do.
struct HttpExchange {
  std::string method;  // "GET" or "POST"
  std::string url;
  HttpHeaders headers;  // already reduced to one value per name
  std::vector<uint8_t> body;
};

// Why no whole answer came, as far as the transport can tell.
enum class HttpFailure {
  None,
  NameNotResolved,
  ConnectionRefused,
  TimedOut,
  CertificateUntrusted,
  Other,
};

// What came back. `completed` is false when no whole answer arrived (no connection, a refused
// certificate, a time-out); headers and body are then empty.
struct HttpAnswer {
  bool completed = false;
  int32_t httpStatus = 0;
  HttpHeaders headers;  // names as the server sent them
  std::vector<uint8_t> body;
  std::string error;                        // why the exchange failed, for the log
  HttpFailure failure = HttpFailure::None;  // set with `error`; fakes may leave it None
};

// The most body bytes an exchange keeps: every answer of the service is far smaller. A longer
// answer is cut to this length (its start is what the callers read) and the rest is not read,
// so no server can fill memory; the exchange still counts as completed.
inline constexpr size_t kMaxAnswerBytes = 64 * 1024;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual HttpAnswer Exchange(const HttpExchange& exchange) = 0;
};

// The transport over libcurl: TLS certificates are always verified (with the configured CA
// file besides the system's), no proxy, no redirects, and connect and whole-exchange limits
// from the online settings.
std::unique_ptr<HttpTransport> MakeCurlTransport();
// The same with the settings fixed when it is made, for an exchange run off the main thread
// while the settings may change.
std::unique_ptr<HttpTransport> MakeCurlTransport(const OnlineSettingsRecord& settings);

// Replaces the transport used by every request; null puts libcurl back.
void SetHttpTransport(std::unique_ptr<HttpTransport> transport);
HttpTransport& CurrentHttpTransport();

// One GET exchange, performed when the object is built.
class HttpGetRequest {
 public:
  explicit HttpGetRequest(std::string url);
  const HttpAnswer& answer() const { return answer_; }

 protected:
  HttpGetRequest() = default;
  HttpAnswer answer_;
};

// One POST exchange with headers (a later header of the same name replaces an earlier one)
// and a body sent as given.
class HttpPostRequest : public HttpGetRequest {
 public:
  HttpPostRequest(std::string url, const HttpHeaders& headers, std::vector<uint8_t> body);
};

// The whole answer body (empty when the exchange failed).
std::vector<uint8_t> ReadResponseBody(const HttpGetRequest& request);
// The value of X-MORVAN-STATUS, or an empty string when it is missing.
std::string QueryStatusHeader(const HttpGetRequest& request);
// The same lookup on a header list, for parsers fed without an exchange.
std::string FindStatusHeader(const HttpHeaders& headers);

// TaskStatus for a status value: 200 missing or empty, 100 "NG", 150 "MT", 255 anything else
// (including any value that is not exactly two characters). "OK" gives 0: the caller parses
// the body instead.
int32_t StatusToTask(const std::string& value);

// Headers with replace semantics: for each name (compared without case), only the last value
// is kept, at the place of the first.
HttpHeaders MergeHeaders(const HttpHeaders& headers);

}  // namespace vyr
