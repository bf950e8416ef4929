// The world of the standings tests: the service, the players and page fetches.
#include "standings_support.h"

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <strings.h>

#include <fmt/format.h>

#include "config/online_settings.h"
#include "online/http_client.h"
#include "online/online_state.h"
#include "online/ranking_requests.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr::test {

namespace fs = std::filesystem;

namespace {

// Runs a ranking service on the local host and plays its client from the test's own process: Start
// prepares folders, data files and settings, Register and Post send requests, and FetchPage reads
// pages back. Requests take their arguments from shared scratchpad header words, so those methods
// fill the words just before the call and expect TaskStatus() to be 1 after it. Start must succeed
// before players are used, and the destructor resets the global state.
int32_t& Word(int32_t w) {
  return Store.ScratchpadHeader[size_t(w)];
}

// The value of a header line "Name: value" when it is that header.
void TakeHeader(const std::string& line, const char* name, std::string& out) {
  // The colon is part of the prefix, so a longer header name does not match. "Content-Type:
  // text/html" loses 13 characters, then the space, then its line end, leaving "text/html".
  const std::string prefix = std::string(name) + ":";
  if (line.size() < prefix.size() || strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) != 0)
    return;
  out = line.substr(prefix.size());
  out.erase(0, out.find_first_not_of(' '));
  // With an empty value nothing is found, npos + 1 wraps to 0 and the whole rest is erased.
  out.erase(out.find_last_not_of("\r\n") + 1);
}

}  // namespace

// http stays 0 when the transfer fails, though body may hold a part. A 404 still counts as a
// completed transfer.
PageAnswer FetchPage(const std::string& url) {
  PageAnswer out;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
  // The unary plus makes the lambda a plain function pointer, as the variadic curl_easy_setopt
  // needs. A body may come in several calls, and returning less than the full byte count aborts
  // the transfer.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
  curl_easy_setopt(
      curl, CURLOPT_HEADERFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        auto* a = static_cast<PageAnswer*>(u);
        const std::string line(d, s * n);
        TakeHeader(line, "Content-Type", a->contentType);
        TakeHeader(line, "Cache-Control", a->cacheControl);
        TakeHeader(line, "X-MORVAN-STATUS", a->status);
        return s * n;
      });
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out);
  if (curl_easy_perform(curl) == CURLE_OK)
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.http);
  curl_easy_cleanup(curl);
  return out;
}

bool StandingsWorld::Start(const std::string& backend, std::string& problem) {
  saved_ = DataDir();
  dir_ = TempDir();
  serviceDir_ = dir_ / "service";
  fs::create_directories(serviceDir_);
  PrepareClientScratchpad(dir_ / "client");
  // Other back ends leave database_ empty, and then neither the service nor Name gets a --database
  // argument.
  if (backend == "postgres") {
    auto& cluster = PostgresCluster::Shared();
    if (!cluster.Available()) {
      problem = cluster.Problem();
      return false;
    }
    database_ = cluster.NewDatabase();
  }
  // The demo's ranking files and, beside them, the chip names of the folder views.
  EXPECT_EQ(RunTool(fmt::format("'{}/vyr-pack/vyr-pack' rank '{}/content/demo' --out '{}' "
                                ">/dev/null",
                                VYR_TOOLS_DIR, VYR_SOURCE_DIR, serviceDir_.string())),
            0);
  std::vector<std::string> extra = {"--plain-http", "--today", "20270315"};
  if (!database_.empty()) extra.insert(extra.end(), {"--database", database_});
  service_ = std::make_unique<RankdProcess>();
  if (!service_->Start(serviceDir_, extra, problem)) return false;
  OnlineSettings = OnlineSettingsRecord{};
  OnlineSettings.ServiceBaseUrl = Url("");
  OnlineSettings.CaFile = "";  // plain HTTP: no authority to trust
  SetHttpTransport(nullptr);
  return true;
}

// Also runs after a failed Start, when service_ may still be null; an empty saved_ means there is
// no data folder to put back.
StandingsWorld::~StandingsWorld() {
  if (service_) service_->Stop();
  OnlineSettings = OnlineSettingsRecord{};
  if (!saved_.empty()) SetDataDir(saved_);
  ResetScratchpadStore();
  ResetRanking();
}

std::string StandingsWorld::Url(const std::string& path) const {
  return fmt::format("http://127.0.0.1:{}{}", service_->port(), path);
}

Player StandingsWorld::Register(int32_t seed) {
  Player who{0, 918270 + seed, 918370 + seed, 918470 + seed};
  // The number goes in as 0 and is read back from word 71 after the request.
  Word(71) = 0, Word(72) = who.n1, Word(73) = who.n2, Word(74) = who.n3;
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
  who.number = Word(71);
  return who;
}

void StandingsWorld::Post(const Player& who, int32_t yearMonth, int32_t score, int32_t firstEntry) {
  // The identity is written again because another player may have used these words since. The
  // month is split below: 202703 gives 2027 and 3.
  Word(71) = who.number, Word(72) = who.n1, Word(73) = who.n2, Word(74) = who.n3;
  Word(55) = yearMonth / 100, Word(56) = yearMonth % 100;
  Word(54) = score;
  std::array<int32_t, 30> folder{};
  for (int i = 0; i < 30; ++i) folder[size_t(i)] = firstEntry + i;
  RegisterScore(folder);
  EXPECT_EQ(TaskStatus(), 1);
}

void StandingsWorld::Name(const Player& who, const std::string& utf8Name) {
  std::string quoted = "'";
  // A quote cannot stand inside a single-quoted shell word, so each one closes the word, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : utf8Name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  EXPECT_EQ(RunTool(fmt::format(
                "'{}' name --data-dir '{}'{} {} {} >/dev/null", RankdBinary(), serviceDir_.string(),
                database_.empty() ? "" : " --database '" + database_ + "'", who.number, quoted)),
            0);
}

SampleRanking PostSampleRanking(StandingsWorld& world) {
  SampleRanking r;
  for (int i = 0; i < 5; ++i) r.players.push_back(world.Register(i + 1));
  world.Name(r.players[0], kMarkupName);
  world.Name(r.players[1], "ネット太郎");
  // Equal scores share a place; a score of 0 is ranked but shows no folder in the game.
  world.Post(r.players[0], 202703, 900, 2);
  world.Post(r.players[1], 202703, 900, 4);
  world.Post(r.players[2], 202703, 850, 6);
  world.Post(r.players[3], 202703, 0, 8);
  // The highest score lies in another month, so mixing the months would put it above the March
  // scores.
  world.Post(r.players[4], 202702, 1234, 2);
  return r;
}

}  // namespace vyr::test
