// The answers of the stand-in ranking service, apart from the HTTP server that carries them:
// player registration, score registration, the ranked folder and the ranking battle files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store.h"

namespace rankd {

struct ServiceConfig {
  std::filesystem::path dataDir;
  std::string serviceKey = "4817";
  std::string serviceV0 = "10300";
  int32_t today = 0;  // yyyymmdd; 0: the date of each request
  bool maintenance = false;
  bool refuseVersion = false;
  std::string message;  // 360 bytes of Shift-JIS pages, empty when there is none
  int32_t messagePages = 0;
};

using Query = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  Answer() = default;
  Answer(int http, std::string statusValue, std::string bodyBytes,
         std::string type = "application/octet-stream", std::string cache = "")
      : httpStatus(http),
        status(std::move(statusValue)),
        body(std::move(bodyBytes)),
        contentType(std::move(type)),
        cacheControl(std::move(cache)) {}
  int httpStatus = 200;
  std::string status;  // the X-MORVAN-STATUS value; none is sent when empty
  std::string body;
  std::string contentType = "application/octet-stream";
  std::string cacheControl;  // none is sent when empty
};

// The query of a request target ("/path?a=1&b=2"), every pair kept in order (a key may come
// twice) and percent-decoded; nothing when an escape is malformed or decodes to a zero byte.
std::optional<Query> ParseQuery(const std::string& target);

// Asked before a registration adds a player; false refuses the registration.
using NewPlayerGate = std::function<bool()>;

// /wp-json/qelvan/party/sreg/isr.php
Answer HandleIsr(const ServiceConfig& config, RankStore& store, const Query& query,
                 const std::string& body, const NewPlayerGate& mayAddPlayer);
// /wp-json/qelvan/sreg/dataget.php; `host` is the Host header of the request.
Answer HandleDataget(const ServiceConfig& config, const Query& query, const std::string& host);

// The service's date as yyyymmdd.
int32_t ServiceDate(const ServiceConfig& config);

// The operator's message: UTF-8 lines, each converted to Shift-JIS and cut to 30 bytes, three
// lines a page, at most four pages.
bool LoadMessage(const std::string& utf8Text, ServiceConfig& config, std::string& error);
// UTF-8 to Shift-JIS, cut to `limit` bytes without splitting a character; false when the text
// cannot be converted.
bool ToShiftJis(const std::string& utf8, size_t limit, std::string& out);

inline constexpr int32_t kMaxScore = 140000;

}  // namespace rankd
