// The blocking request layer over libcurl, and the status header rules shared by every
// ranking request.
#include "online/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "config/online_settings.h"
#include "runtime/log.h"

namespace vyr {

namespace {

constexpr const char* kStatusHeader = "X-MORVAN-STATUS";

// Header names are compared without regard to case, as HTTP requires. The sizes are compared first
// because this form of std::equal would read past the end of a shorter b; the casts are needed
// because tolower is undefined for negative char values.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string TrimSpace(const std::string& s) {
  // Text of blanks only returns early, as there is no first character to count from. For " OK\r\n"
  // first is 1 and the last kept index 2, so the length is 2.
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The path of a URL without its query: the query carries the player's service numbers (n1..n3),
// which stop anyone else posting under the player's number, and the log is shared freely.
std::string ScriptPath(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (start == std::string::npos) return "/";
  return url.substr(start, url.find_first_of("?#", start) - start);
}

// What both libcurl callbacks write to during one exchange. The answer belongs to Exchange;
// overflow tells a cut made by OnBody from any other write error.
struct Collected {
  HttpAnswer* answer;
  bool overflow = false;
};

// Called by libcurl for each piece of the body. Any return value other than the piece's size ends
// the transfer with CURLE_WRITE_ERROR.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<Collected*>(user);
  const size_t n = size * count;
  // Cannot wrap below 0, since no more than the room left is ever inserted. With 100 bytes of room
  // a piece of 150 leaves 100 and sets overflow, while a piece of exactly 100 fits.
  const size_t room = kMaxAnswerBytes - c->answer->body.size();
  c->answer->body.insert(c->answer->body.end(), data, data + std::min(n, room));
  if (n > room) {
    // The answer is cut here: the callers read fixed layouts from its start, and the rest is
    // never read (ending the exchange, which is then not a failure).
    c->overflow = true;
    return 0;
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<Collected*>(user);
  const size_t n = size * count;
  const std::string line(data, n);
  // Each status line starts a new answer (an interim 100 Continue comes before the real one).
  if (line.rfind("HTTP/", 0) == 0) {
    c->answer->headers.clear();
    return n;
  }
  // Split at the first colon only, as a value may contain more. The blank line that ends the
  // headers has none and is passed over. Beyond 256 headers the rest are dropped, but n is still
  // returned so that the transfer goes on.
  const size_t colon = line.find(':');
  if (colon != std::string::npos && c->answer->headers.size() < 256)
    c->answer->headers.emplace_back(TrimSpace(line.substr(0, colon)),
                                    TrimSpace(line.substr(colon + 1)));
  return n;
}

// The time-out code covers both the connect limit and the limit for the whole exchange. An
// authority file that libcurl cannot read counts as an untrusted certificate too.
HttpFailure FailureOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpFailure::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::ConnectionRefused;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return HttpFailure::CertificateUntrusted;
    default:
      return HttpFailure::Other;
  }
}

class CurlTransport : public HttpTransport {
 public:
  // Without `fixed`, every exchange reads the online settings as they are at that moment.
  explicit CurlTransport(std::optional<OnlineSettingsRecord> fixed = std::nullopt)
      : fixed_(std::move(fixed)) {
    // The global set-up runs once per process, however many transports are made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  HttpAnswer Exchange(const HttpExchange& exchange) override {
    const OnlineSettingsRecord& settings = fixed_ ? *fixed_ : OnlineSettings;
    HttpAnswer answer;
    // A fresh handle for each exchange: no option, cookie or connection carries over to the next,
    // and every path after this point must reach the clean-up at the end.
    CURL* curl = curl_easy_init();
    if (!curl) {
      answer.error = "could not start an exchange";
      return answer;
    }
    Collected collected{&answer};
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : exchange.headers)
      headerList = curl_slist_append(headerList, fmt::format("{}: {}", name, value).c_str());
    // The service never asks to continue: send a POST body at once.
    if (exchange.method == "POST") headerList = curl_slist_append(headerList, "Expect:");

    // libcurl copies its string options, but not the header list or the POST body; both must stay
    // alive until curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_URL, exchange.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; it comes back as a completed answer with its own HTTP status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never through a proxy from the environment
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = ResolvedCaFile(settings).string();
    // CAINFO adds the file; the system's directory of authorities stays in use beside it.
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.ConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(settings.ExchangeTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &collected);
    if (exchange.method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      // The explicit size lets the body hold zero bytes; without it libcurl would measure the body
      // as a C string.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(exchange.body.size()));
      // An empty vector may give a null pointer, which would make libcurl ask a read callback for
      // the body instead.
      curl_easy_setopt(
          curl, CURLOPT_POSTFIELDS,
          exchange.body.empty() ? "" : reinterpret_cast<const char*>(exchange.body.data()));
    }

    const CURLcode code = curl_easy_perform(curl);
    // Both conditions are needed: a write error alone may have another cause, and only the
    // deliberate cut leaves a usable answer.
    const bool cut = code == CURLE_WRITE_ERROR && collected.overflow;
    if (code == CURLE_OK || cut) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      answer.completed = true;
      answer.httpStatus = int32_t(status);
      if (cut)
        LogWarn("The answer of {} is longer than {} bytes; only those were read",
                ScriptPath(exchange.url), kMaxAnswerBytes);
    } else {
      // A failed exchange drops whatever had already arrived, so callers never see half an answer.
      answer.error = curl_easy_strerror(code);
      answer.failure = FailureOf(code);
      answer.headers.clear();
      answer.body.clear();
    }
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);
    return answer;
  }

 private:
  std::optional<OnlineSettingsRecord> fixed_;
};

// The one transport shared by all requests, held in a local static so that it exists from the
// first use on.
std::unique_ptr<HttpTransport>& TransportSlot() {
  static std::unique_ptr<HttpTransport> transport;
  return transport;
}

HttpAnswer Perform(HttpExchange exchange) {
  HttpAnswer answer = CurrentHttpTransport().Exchange(exchange);
  if (!answer.completed) {
    LogWarn("Online request to {} failed: {}", ScriptPath(exchange.url), answer.error);
  }
  return answer;
}

}  // namespace

std::unique_ptr<HttpTransport> MakeCurlTransport() {
  return std::make_unique<CurlTransport>();
}

std::unique_ptr<HttpTransport> MakeCurlTransport(const OnlineSettingsRecord& settings) {
  return std::make_unique<CurlTransport>(settings);
}

void SetHttpTransport(std::unique_ptr<HttpTransport> transport) {
  // The former transport is destroyed here, so references from CurrentHttpTransport must not be
  // kept across this call. After a null pointer the next request makes a new libcurl transport.
  TransportSlot() = std::move(transport);
}

HttpTransport& CurrentHttpTransport() {
  if (!TransportSlot()) TransportSlot() = MakeCurlTransport();
  return *TransportSlot();
}

// A repeated name keeps its first place and spelling but takes the last value: A=1, B=2, a=3
// become A=3, B=2.
HttpHeaders MergeHeaders(const HttpHeaders& headers) {
  HttpHeaders merged;
  for (const auto& header : headers) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&](const auto& h) { return SameName(h.first, header.first); });
    if (same != merged.end()) {
      same->second = header.second;
    } else {
      merged.push_back(header);
    }
  }
  return merged;
}

HttpGetRequest::HttpGetRequest(std::string url) {
  // The constructor does the whole exchange and blocks meanwhile. It does not throw for a failed
  // request; the stored answer then has completed false.
  answer_ = Perform({"GET", std::move(url), {}, {}});
}

HttpPostRequest::HttpPostRequest(std::string url, const HttpHeaders& headers,
                                 std::vector<uint8_t> body) {
  answer_ = Perform({"POST", std::move(url), MergeHeaders(headers), std::move(body)});
}

std::vector<uint8_t> ReadResponseBody(const HttpGetRequest& request) {
  return request.answer().body;
}

// The first match wins. A missing header and an empty value both give an empty string.
std::string FindStatusHeader(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (SameName(name, kStatusHeader)) return value;
  return "";
}

std::string QueryStatusHeader(const HttpGetRequest& request) {
  return FindStatusHeader(request.answer().headers);
}

// A failed request has no headers, so it ends at 200 like an answer without the status header. The
// comparison is exact, case included; only "OK" gives 0, and an unknown value gives 255.
int32_t StatusToTask(const std::string& value) {
  if (value.empty()) return 200;
  if (value == "NG") return 100;
  if (value == "MT") return 150;
  if (value == "OK") return 0;
  return 255;
}

}  // namespace vyr
