// The client against the real stand-in service on loopback over HTTPS, with a certificate
// authority made for the test: registration, scores and the top ten, ranked folders, the
// ranking battle download, every status value, a stalled server, forged requests, and the same
// against PostgreSQL with two service processes sharing one database.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "config/online_settings.h"
#include "online/http_client.h"
#include "online/online_state.h"
#include "online/ranking_requests.h"
#include "online/ranking_screen.h"
#include "packed_content.h"
#include "rankd_harness.h"
#include "runtime/log.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// Drives the game's online requests against real service processes on loopback and against canned
// servers that answer oddly, then checks what they leave in TaskStatus(), the scratchpad header
// and Ranking. A request takes its identity and score from header words, so an installation has to
// be loaded into them before the call, and one is current at a time. Raw requests go through
// libcurl directly where a test needs the bare answer or a query the game would not build. Header,
// Ranking and OnlineSettings are globals shared by the tests, and both fixtures reset them in
// TearDown.
int32_t& Word(int32_t w) {
  return Store.ScratchpadHeader[size_t(w)];
}

// One installation of the game: its header words, switched in and out of the store.
struct Installation {
  // Player 0 asks the service for a new number. The service ties n1 to n3 to that number, and a
  // known number sent with a different n1 is refused.
  int32_t player = 0, n1 = 0, n2 = 0, n3 = 0;
  // Overwrites words 71 to 74, so the requests that follow are made as this installation until
  // another one is loaded.
  void Use() const { Word(71) = player, Word(72) = n1, Word(73) = n2, Word(74) = n3; }
  // Reads back just the number the service gave, since n1 to n3 came from this object.
  void Keep() { player = Word(71); }
};

// Different starts give folders that can be told apart: FolderOf(10) holds 10 to 39 and
// FolderOf(20) holds 20 to 49, so a comparison shows whose folder came back.
std::array<int32_t, 30> FolderOf(int32_t first) {
  std::array<int32_t, 30> folder{};
  for (int i = 0; i < 30; ++i) folder[size_t(i)] = first + i;
  return folder;
}

// The parameter picks the service's storage. With "sqlite" database_ stays empty and no --database
// argument is passed; with "postgres" each test takes a new database from the shared cluster.
class ServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Remembered before the test moves to its own directory, so that TearDown can put it back.
    saved_ = DataDir();
    dir_ = test::TempDir();
    serviceDir_ = dir_ / "service";
    fs::create_directories(serviceDir_);
    test::PrepareClientScratchpad(dir_ / "client");
    OnlineSettings = OnlineSettingsRecord{};
    OnlineSettings.CaFile = (test::TestCertDir() / "ca.pem").string();
    OnlineSettings.ExchangeTimeoutMs = 15000;
    SetHttpTransport(nullptr);
    if (GetParam() == "postgres") {
      auto& cluster = test::PostgresCluster::Shared();
      // Skipping returns from SetUp at this point. The test body is then passed over, but TearDown
      // still runs, with services_ empty.
      if (!cluster.Available()) GTEST_SKIP() << cluster.Problem();
      database_ = cluster.NewDatabase();
      ASSERT_FALSE(database_.empty());
    }
  }
  void TearDown() override {
    for (auto& s : services_) s->Stop();
    OnlineSettings = OnlineSettingsRecord{};
    SetDataDir(saved_);
    ResetScratchpadStore();
    ResetRanking();
  }
  // Starts a service process on the test's database; the client talks to the last one.
  test::RankdProcess& StartService(std::vector<std::string> extra = {}) {
    // The fixed date makes the results independent of the real day: the month 202703 in the raw
    // queries and the year and month read from words 51 and 52 rest on it.
    extra.insert(extra.end(), {"--today", "20270315"});
    // Processes of one test get the same database. Without one they have the service directory in
    // common.
    if (!database_.empty()) extra.insert(extra.end(), {"--database", database_});
    // Held by pointer so that references returned earlier stay valid when the vector grows;
    // TwoProcessesShareOneRanking keeps two of them.
    services_.push_back(std::make_unique<test::RankdProcess>());
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(services_.back()->Start(serviceDir_, extra, error)) << error;
    OnlineSettings.ServiceBaseUrl = services_.back()->BaseUrl();
    return *services_.back();
  }
  std::string DatabaseArgument() const {
    // Text for a shell command line, so it carries its own leading space and quotes and can follow
    // another argument directly.
    return database_.empty() ? "" : fmt::format(" --database '{}'", database_);
  }
  // A new installation registered with the service.
  Installation Register(int32_t seed) {
    // Different seeds give different identities: seed 100 gives n1 = 100, n2 = 700 and n3 = -100,
    // which also sends a negative value through the URL.
    Installation who{0, seed, seed * 7, -seed};
    who.Use();
    RegisterPlayer();
    EXPECT_EQ(TaskStatus(), 1);
    who.Keep();
    return who;
  }
  void Post(const Installation& who, int32_t score, int32_t folderStart = 1) {
    who.Use();
    // Word 54 carries the score out and afterwards holds the score on record, so it must be set
    // again before each post.
    Word(54) = score;
    RegisterScore(FolderOf(folderStart));
  }

  fs::path saved_, dir_, serviceDir_;
  std::string database_;
  std::vector<std::unique_ptr<test::RankdProcess>> services_;
};

// A raw request to the service, bypassing the game's URL building.
struct RawAnswer {
  // Stays 0 when the exchange fails, which no real HTTP answer gives.
  long http = 0;
  std::string status, body;
};
// Sends a GET when postBody is null and a POST otherwise, even for an empty body. Blocks until the
// answer is complete or 15 seconds have passed. A failed exchange isn't reported as such; status
// stays empty if no status header arrived.
RawAnswer Raw(const std::string& url, const std::string* postBody = nullptr) {
  RawAnswer out;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // libcurl copies string options, so the temporary path may go away after this call.
  curl_easy_setopt(curl, CURLOPT_CAINFO, (test::TestCertDir() / "ca.pem").c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
  if (postBody) {
    // Unlike other strings the body is not copied, so the caller's string has to live until the
    // transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
    // Without an explicit size libcurl would use strlen, and a folder of zero bytes would go out
    // as an empty body.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(postBody->size()));
  }
  // The unary plus turns the lambda into a plain function pointer, which a variadic call such as
  // curl_easy_setopt needs. Returning a count other than s * n would make libcurl abort the
  // transfer.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
  curl_easy_setopt(
      curl, CURLOPT_HEADERFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        const std::string line(d, s * n);
        // libcurl hands over one header line per call. The prefix is 17 characters long, so in
        // "X-MORVAN-STATUS: OK" followed by CR LF the line end is found at 19 and the value is the
        // 2 characters from 17.
        if (line.rfind("X-MORVAN-STATUS: ", 0) == 0)
          *static_cast<std::string*>(u) = line.substr(17, line.find_first_of("\r\n") - 17);
        return s * n;
      });
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out.status);
  if (curl_easy_perform(curl) == CURLE_OK)
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.http);
  curl_easy_cleanup(curl);
  return out;
}

// The query is appended as it stands, without escaping, which lets tests repeat or malform fields.
// It must already be in URL form.
std::string IsrUrl(const std::string& base, const std::string& query) {
  return fmt::format("{}/wp-json/qelvan/party/sreg/isr.php?uid=VGFKVIONZJIP&k=4817&v0=10300&{}",
                     base, query);
}

TEST_P(ServiceTest, RegistersNewAndKnownPlayers) {
  auto& service = StartService();
  // The answer codes themselves: 0x70 with a number for a new player, 1 for a known one.
  const RawAnswer fresh = Raw(IsrUrl(service.BaseUrl(), "p=0&n1=5&n2=6&n3=7&ym=0"));
  ASSERT_EQ(fresh.status, "OK");
  ASSERT_EQ(fresh.body.size(), 61u);
  EXPECT_EQ(uint8_t(fresh.body[0]), 0x70);
  // Bytes 5 to 8 hold the number, high byte first: 00 00 00 2A is 42. The casts to unsigned keep a
  // byte of 0x80 or more from being sign-extended over the higher ones.
  const int32_t number = uint8_t(fresh.body[5]) << 24 | uint8_t(fresh.body[6]) << 16 |
                         uint8_t(fresh.body[7]) << 8 | uint8_t(fresh.body[8]);
  EXPECT_GT(number, 0);
  const RawAnswer known =
      Raw(IsrUrl(service.BaseUrl(), fmt::format("p={}&n1=5&n2=6&n3=7&ym=0", number)));
  EXPECT_EQ(uint8_t(known.body[0]), 1);

  // Through the game's request: the number is stored, the March date gives month 3.
  EnsureInstallationIds();
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
  const int32_t mine = Word(71);
  // The raw request above already took a number, and the service hands out rising ones.
  EXPECT_GT(mine, number);
  EXPECT_EQ(Word(51), 2027);
  EXPECT_EQ(Word(52), 3);
  // The second call sends the stored number, so the service must recognise the player and not
  // assign another.
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Word(71), mine);

  // Another installation may not take that number.
  Word(72) += 1;
  // Word 72 no longer matches the n1 registered with the number in word 71. The service answers
  // "NG", which the client reports as 100.
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 100);
}

TEST_P(ServiceTest, ScoresTopTenAndRankedFolders) {
  StartService();
  // The year and month the scores are posted for, written 202703 in the raw queries.
  Word(55) = 2027, Word(56) = 3;
  std::vector<Installation> players;
  // Two players more than the list holds, so the scores 50 and 0 must drop out of the top ten.
  for (int i = 0; i < 12; ++i) players.push_back(Register(100 + i));
  // Renames one player straight in the service's storage while the process runs; the new name has
  // to show in the next ranking answer.
  ASSERT_EQ(test::RunTool(fmt::format("'{}' name --data-dir '{}'{} {} 'ネット太郎' >/dev/null",
                                      test::RankdBinary(), serviceDir_.string(), DatabaseArgument(),
                                      players[1].player)),
            0);
  // Scores in posting order; equal scores keep the earlier record first.
  const int32_t scores[12] = {850, 900, 900, 100, 200, 300, 400, 500, 600, 700, 50, 0};
  for (int i = 0; i < 12; ++i) {
    // Player i posts the folder starting at 10 * i, so the later checks can expect FolderOf(20)
    // for player 2 and FolderOf(10) for player 1.
    Post(players[size_t(i)], scores[i], 10 * i);
    ASSERT_EQ(TaskStatus(), 1) << i;
  }
  // The last answer: player 11 with score 0 is 12th.
  EXPECT_EQ(Word(57), 12);
  EXPECT_EQ(Word(54), 0);
  const std::array<int32_t, 10> top = {900, 900, 850, 700, 600, 500, 400, 300, 200, 100};
  EXPECT_EQ(Ranking.RankScores, top);
  EXPECT_EQ(Ranking.RankPlayerIds[0], players[1].player);
  EXPECT_EQ(Ranking.RankPlayerIds[1], players[2].player);
  EXPECT_EQ(Ranking.RankPlayerIds[2], players[0].player);
  EXPECT_EQ(Ranking.RankNames[0], "ネット太郎");
  EXPECT_EQ(Ranking.RankNames[1], fmt::format("Navi{}", players[2].player));
  // Equal scores share a place and the next score is counted past them: in 900, 900, 850 the
  // second 900 has place 1 and 850 has place 3.
  EXPECT_EQ(RankPlaces(Ranking.RankScores)[1], 1);
  EXPECT_EQ(RankPlaces(Ranking.RankScores)[2], 3);

  // A lower score keeps the best, with its folder; the answer gives the score on record.
  Post(players[2], 10, 200);
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Word(54), 900);
  // Players 1 and 2 both have 900, so player 2 is told place 1 although it stands second in the
  // list.
  EXPECT_EQ(Word(57), 1);
  EXPECT_EQ(Ranking.RegisteredFolder, FolderOf(20));
  // A higher one takes first place alone.
  Post(players[0], 1000, 30);
  EXPECT_EQ(Word(57), 1);
  EXPECT_EQ(Ranking.RankScores[0], 1000);
  EXPECT_EQ(Ranking.RegisteredFolder, FolderOf(30));

  // The folder of the player in second place (players[1], folder from 10).
  FetchRankedFolder(1);
  // The argument is an index from 0 into the list, which now begins with 1000 (player 0), 900
  // (player 1) and 900 (player 2).
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Ranking.RankedFolder, FolderOf(10));

  // A score sent for player 0's number from another installation is refused and changes
  // nothing.
  Installation forger = players[0];
  // The number stays that of player 0 and only n1 differs, so the identity is what the service has
  // to notice.
  forger.n1 += 1;
  // A score of 140001 is refused for its value in RefusalsAndServiceModes; going above 140000 here
  // would no longer test the identity.
  Post(forger, 140000, 400);
  EXPECT_EQ(TaskStatus(), 100);
  // Posting 0 as the real player reads the record back without changing it, since a lower score
  // keeps the best.
  Post(players[0], 0, 30);
  EXPECT_EQ(Word(54), 1000);
  EXPECT_EQ(Ranking.RankScores[0], 1000);
  // So is a folder request from an installation the service does not know.
  forger.Use();
  FetchRankedFolder(0);
  EXPECT_EQ(TaskStatus(), 100);
}

TEST_P(ServiceTest, RankingBattleDownloadSurvivesARestart) {
  std::string output;
  // The rank files have to be in the service's directory before the download below asks for month
  // 3.
  ASSERT_EQ(
      test::PackCached("rank", fs::path(VYR_SOURCE_DIR) / "content/demo", serviceDir_, "", output),
      0)
      << output;
  StartService();
  DownloadRankData(3);
  // For this download 0 is success and 1 is failure, unlike registration and scores, where 1 is
  // success.
  ASSERT_EQ(TaskStatus(), 0);
  const std::string file = test::ReadFile(serviceDir_ / "rank" / "3.dat");
  ASSERT_EQ(file.size(), 240u);
  const RankingRecord downloaded = Ranking;
  for (int k = 0; k < 10; ++k)
    for (int i = 0; i < 3; ++i) {
      // The file starts with ten rows of three 32-bit values, high byte first. Row 2, column 1 is
      // at 12 * 2 + 4 * 1 = 28, so it takes bytes 28 to 31.
      const auto* p = reinterpret_cast<const uint8_t*>(file.data()) + 12 * k + 4 * i;
      EXPECT_EQ(downloaded.RankVirusTable[size_t(k)][size_t(i)],
                int32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]));
    }
  // A new run reads the same tables from Vyr.sp without asking the service.
  for (auto& s : services_) s->Stop();
  // With the services stopped and the memory copies cleared, equal tables can come only from the
  // file on disk.
  ResetRanking();
  ResetScratchpadStore();
  // An empty optional means the file was read without a problem.
  ASSERT_EQ(ReadScratchpadFile(DataDir() / "Vyr.sp", Store.Scratchpad), std::nullopt);
  LoadHeader();
  LoadRankData();
  EXPECT_EQ(Ranking.RankVirusTable, downloaded.RankVirusTable);
  EXPECT_EQ(Ranking.RankPanelTable, downloaded.RankPanelTable);

  // A month without a file is a failed download that keeps the stored copy.
  StartService();
  DownloadRankData(13);
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Ranking.RankVirusTable, downloaded.RankVirusTable);
}

TEST_P(ServiceTest, DatagetOpensOnlyItsOwnRankFiles) {
  std::string output;
  ASSERT_EQ(
      test::PackCached("rank", fs::path(VYR_SOURCE_DIR) / "content/demo", serviceDir_, "", output),
      0)
      << output;
  // Has the same 240 bytes as a real rank file, so its size alone would not give it away.
  test::WriteFile(serviceDir_ / "secret.dat", std::string(240, 's'));
  auto& service = StartService();
  // The path goes into the query unescaped, so callers pass it percent-encoded.
  auto get = [&](const std::string& path) {
    return Raw(
        fmt::format("{}/wp-json/qelvan/sreg/dataget.php?path={}&offset=0&length=0"
                    "&checkmodel=false",
                    service.BaseUrl(), path));
  };
  const std::string folder = "%2Fwp-json%2Fqelvan%2Fdata%2Frank%2F";
  // The service accepts its own address both with and without the port.
  for (const std::string& host :
       std::vector<std::string>{"127.0.0.1", fmt::format("127.0.0.1%3A{}", service.port())}) {
    const RawAnswer ok = get("https%3A%2F%2F" + host + folder + "5.dat");
    EXPECT_EQ(ok.http, 200) << host;
    EXPECT_EQ(ok.status, "OK");
    EXPECT_EQ(ok.body, test::ReadFile(serviceDir_ / "rank" / "5.dat"));
  }
  // The entries vary the scheme, the host or the file part of the accepted form, or give something
  // that is no such URL.
  const std::string refused[] = {"http%3A%2F%2F127.0.0.1" + folder + "5.dat",
                                 "https%3A%2F%2Fother.example" + folder + "5.dat",
                                 "https%3A%2F%2F127.0.0.1" + folder + "..%2F..%2Fsecret.dat",
                                 "https%3A%2F%2F127.0.0.1" + folder + "5.dat%00",
                                 "https%3A%2F%2F127.0.0.1" + folder + "-5.dat",
                                 "https%3A%2F%2F127.0.0.1%2Fwp-json%2Fqelvan%2Fdata%2Fsecret.dat",
                                 "file%3A%2F%2F%2Fetc%2Fpasswd",
                                 "%2Fetc%2Fpasswd",
                                 ""};
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    const RawAnswer no = get(path);
    EXPECT_EQ(no.http, 403);
    EXPECT_EQ(no.status, "NG");
    EXPECT_EQ(no.body, "");
  }
}

TEST_P(ServiceTest, RefusalsAndServiceModes) {
  auto& service = StartService();
  const Installation who = Register(5);
  const std::string me = fmt::format("p={}&n1={}&n2={}&n3={}", who.player, who.n1, who.n2, who.n3);
  // Sixty bytes is the body size of a folder. In the list below 59 bytes are refused, and so are
  // sixty bytes of 0xFF.
  const std::string folder(60, '\0');
  // Malformed values and bodies: "NG", and the service keeps answering.
  const std::pair<std::string, std::string> bad[] = {
      {fmt::format("ty=qelsr&ym=202703&s=10&{}&ym=202704", me), folder},  // the two months differ
      {fmt::format("ty=qelsr&ym=202703&s=10&{}", me), folder},            // one month only
      {fmt::format("ty=qelsr&ym=202713&s=10&{}&ym=202713", me), folder},  // month 13
      {fmt::format("ty=qelsr&ym=202703&s=-1&{}&ym=202703", me), folder},  // negative score
      {fmt::format("ty=qelsr&ym=202703&s=140001&{}&ym=202703", me), folder},
      {fmt::format("ty=qelsr&ym=202703&s=1x&{}&ym=202703", me), folder},
      {fmt::format("ty=qelsr&ym=202703&s=10&{}&ym=202703", me), folder.substr(1)},
      {fmt::format("ty=qelsr&ym=202703&s=10&{}&ym=202703", me), std::string(60, '\xFF')},
      {fmt::format("ty=qelxx&{}&ym=202703", me), ""},
      {fmt::format("p=abc&n1=1&n2=2&n3=3&ym=0"), ""},
      {fmt::format("p=0&p=0&n1=1&n2=2&n3=3&ym=0"), ""},
      {fmt::format("p=99999999999&n1=1&n2=2&n3=3&ym=0"), ""},
  };
  for (const auto& [query, body] : bad) {
    SCOPED_TRACE(query);
    const RawAnswer a = Raw(IsrUrl(service.BaseUrl(), query), &body);
    EXPECT_EQ(a.status, "NG");
  }
  EXPECT_EQ(Raw(service.BaseUrl() + "/nothing/here").status, "NG");
  // A wrong key or version value gives "NG" through the game's request too.
  OnlineSettings.ServiceKey = "1111";
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 100);
  OnlineSettings.ServiceKey = "4817";
  RegisterPlayer();
  // The same request succeeds once the setting is put back, so the setting alone caused the
  // refusal.
  EXPECT_EQ(TaskStatus(), 1);

  // Each start below leaves the earlier processes running and moves the client to the new one, so
  // a mode applies just to the requests that follow it.
  StartService({"--maintenance"});
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 150);
  StartService({"--refuse-version"});
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 120);
  test::WriteFile(dir_ / "message.txt", "サービスからの\nお知らせ\n3\n4th line\n");
  StartService({"--message-file", (dir_ / "message.txt").string()});
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 0x6F);
  // Four lines need two pages, three lines to a page; the fourth line opens the second page, at
  // element 90 of the message.
  EXPECT_EQ(Ranking.ServiceMessagePages, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Ranking.ServiceMessage[90]), 8), "4th line");
}

TEST_P(ServiceTest, TwoProcessesShareOneRanking) {
  auto& a = StartService();
  auto& b = StartService();
  Word(55) = 2027, Word(56) = 3;
  std::vector<Installation> players;
  for (int i = 0; i < 6; ++i) {
    // Odd players register at a and even ones at b, so the numbers handed out by two processes
    // must not collide.
    OnlineSettings.ServiceBaseUrl = (i % 2 ? a : b).BaseUrl();
    players.push_back(Register(300 + i));
  }
  // Registered at one process, known at the other.
  OnlineSettings.ServiceBaseUrl = a.BaseUrl();
  players[0].Use();
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Word(71), players[0].player);
  // Posts from many clients at once to both processes.
  std::vector<std::thread> threads;
  // The threads use raw requests because the game's own functions work on the global header words
  // and Ranking, which threads would overwrite for each other.
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      // Player i posts 1000 * i + round, alternating between the processes, so its best ends at
      // 1000 * i + 4 in whatever order the posts arrive. Player 5 ends at 5004 and player 0 at 4.
      for (int round = 0; round < 5; ++round) {
        const auto& who = players[size_t(i)];
        const std::string folder(60, '\0');
        Raw(IsrUrl((round % 2 ? a : b).BaseUrl(),
                   fmt::format("ty=qelsr&ym=202703&s={}&p={}&n1={}&n2={}&n3={}&ym=202703",
                               1000 * i + round, who.player, who.n1, who.n2, who.n3)),
            &folder);
      }
    });
  // The threads hold references to locals of this test, and the ranking is final only when the
  // last post has been answered.
  for (auto& t : threads) t.join();
  std::array<int32_t, 10> fromA{}, fromB{};
  std::array<int32_t, 10> idsA{};
  for (auto* service : {&a, &b}) {
    OnlineSettings.ServiceBaseUrl = service->BaseUrl();
    // A score of 0 can't beat player 0's 4, so this post just fetches the current ranking from
    // each process.
    Post(players[0], 0);
    ASSERT_EQ(TaskStatus(), 1);
    (service == &a ? fromA : fromB) = Ranking.RankScores;
    if (service == &a) idsA = Ranking.RankPlayerIds;
  }
  EXPECT_EQ(fromA, fromB);
  // Six players have scores; the four places left over are 0.
  EXPECT_EQ(fromA, (std::array<int32_t, 10>{5004, 4004, 3004, 2004, 1004, 4, 0, 0, 0, 0}));
  // Ranking still holds the answer of b, the last one asked, so this compares the players listed
  // by both processes.
  EXPECT_EQ(idsA, Ranking.RankPlayerIds);
  EXPECT_EQ(idsA[0], players[5].player);
}

// The parameter doubles as the suffix of the test name, so new values may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Exchanges with servers that are not the service.
class OddServerTest : public ::testing::Test {
 protected:
  // No CaFile is set here; the test in this fixture that talks to a real service sets it itself.
  void SetUp() override {
    saved_ = DataDir();
    test::PrepareClientScratchpad(test::TempDir());
    OnlineSettings = OnlineSettingsRecord{};
    SetHttpTransport(nullptr);
  }
  void TearDown() override {
    OnlineSettings = OnlineSettingsRecord{};
    SetDataDir(saved_);
    ResetScratchpadStore();
    ResetRanking();
  }
  fs::path saved_;
};

TEST_F(OddServerTest, StatusValuesAndChunkedBodies) {
  // A missing or empty status gives 200 and an unknown one 255. The header's name is matched
  // without regard to case but its value is not: the lower-case line gives 255, so it was found,
  // and "ok" was not taken for "OK".
  const std::pair<std::string, int32_t> cases[] = {{"X-MORVAN-STATUS: NG\r\n", 100},
                                                   {"X-MORVAN-STATUS: MT\r\n", 150},
                                                   {"", 200},
                                                   {"X-MORVAN-STATUS: OKK\r\n", 255},
                                                   {"x-morvan-status: ok\r\n", 255},
                                                   {"X-MORVAN-STATUS:\r\n", 200}};
  for (const auto& [header, task] : cases) {
    SCOPED_TRACE(header);
    // The body is a well-formed registration answer for player 5. Word 71 staying 0 therefore
    // shows that the body is ignored unless the status is "OK". The explicit length 9 keeps the
    // zero bytes in the string.
    test::CannedServer server("HTTP/1.1 200 OK\r\n" + header +
                              "Content-Length: 9\r\nConnection: close\r\n\r\n" +
                              std::string("\x70\x01\x35\x4C\xEB\x00\x00\x00\x05", 9));
    OnlineSettings.ServiceBaseUrl = server.BaseUrl();
    RegisterPlayer();
    EXPECT_EQ(TaskStatus(), task);
    EXPECT_EQ(Word(71), 0);
  }
  // A chunked body arrives whole, in order.
  test::CannedServer chunked(
      "HTTP/1.1 200 OK\r\nX-MORVAN-STATUS: OK\r\nTransfer-Encoding: chunked\r\n"
      "Connection: close\r\n\r\n3\r\n\x70\x01\x35\r\n2\r\n\x4C\xEB\r\n4\r\n" +
      std::string("\x00\x00\x00\x2A", 4) + "\r\n0\r\n\r\n");
  OnlineSettings.ServiceBaseUrl = chunked.BaseUrl();
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
  // The nine bytes come in chunks of 3, 2 and 4; the last one is 00 00 00 2A, which is 42.
  EXPECT_EQ(Word(71), 42);
  EXPECT_EQ(Word(52), 3);
}

TEST_F(OddServerTest, PostSendsTheLastValueOfARepeatedHeader) {
  test::CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // The exchange is finished when the constructor returns, so the answer can be read right away.
  HttpPostRequest request(server.BaseUrl() + "/x",
                          {{"Content-Type", "text/plain"}, {"Content-Type", "application/x-a"}},
                          {1, 2, 3});
  ASSERT_TRUE(request.answer().completed);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("Content-Type: application/x-a\r\n"), std::string::npos);
  EXPECT_EQ(requests[0].find("text/plain"), std::string::npos);
  // The server records head and body as one text, so the body is its last three bytes.
  EXPECT_EQ(requests[0].substr(requests[0].size() - 3), std::string("\x01\x02\x03", 3));
}

TEST_F(OddServerTest, AnswerLongerThanTheCapIsCutNotFailed) {
  // A registration answer (code 0x70, player 42) followed by far more than the client keeps.
  std::string body("\x70\x01\x35\x4C\xEB\x00\x00\x00\x2A", 9);
  // The announced length matches what is sent, so the cut comes from the client's limit and not
  // from a broken transfer.
  body.resize(kMaxAnswerBytes + 5000, 'x');
  test::CannedServer server(fmt::format("HTTP/1.1 200 OK\r\nX-MORVAN-STATUS: OK\r\nContent-Length: "
                                        "{}\r\nConnection: close\r\n\r\n",
                                        body.size()) +
                            body);
  OnlineSettings.ServiceBaseUrl = server.BaseUrl();
  HttpGetRequest request(server.BaseUrl() + "/x");
  ASSERT_TRUE(request.answer().completed) << request.answer().error;
  EXPECT_EQ(request.answer().body.size(), kMaxAnswerBytes);
  EXPECT_EQ(QueryStatusHeader(request), "OK");
  // The nine bytes that matter lie before the cut, so a registration given this oversized answer
  // still succeeds.
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Word(71), 42);
}

TEST_F(OddServerTest, FailedRequestsLogNoServiceNumbers) {
  const fs::path dir = test::TempDir();
  OpenLogFile(dir / "vyr.log", "");
  {
    // A port that nobody listens on any more: every request fails to connect.
    test::CannedServer gone("");
    // The URL outlives the server, which is destroyed at the end of this block and gives up its
    // port.
    OnlineSettings.ServiceBaseUrl = fmt::format("http://127.0.0.1:{}", gone.port());
  }
  // Long, distinct values, so that finding one in the log can't be chance.
  Word(71) = 5551234, Word(72) = 918273645, Word(73) = -192837465, Word(74) = 77766655;
  Word(55) = 2027, Word(56) = 3;
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 200);
  RegisterScore(FolderOf(1));
  EXPECT_EQ(TaskStatus(), 200);
  // Gives FetchRankedFolder(0) a player number to ask for, which the log is searched for as well.
  Ranking.RankPlayerIds[0] = 4440444;
  FetchRankedFolder(0);
  EXPECT_EQ(TaskStatus(), 200);
  // Closed before reading so that everything logged is in the file.
  CloseLogFile();
  const std::string log = test::ReadFile(dir / "vyr.log");
  // Shows that the failures were logged at all; the searches below would also pass on an empty
  // log.
  EXPECT_NE(log.find("Online request to /wp-json/qelvan/party/sreg/isr.php failed"),
            std::string::npos)
      << log;
  // The value of word 73 is searched without its minus sign, which finds it with or without one.
  for (const char* secret :
       {"918273645", "192837465", "77766655", "5551234", "4440444", "n1=", "uid="}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
  }
}

TEST_F(OddServerTest, StalledServerEndsInATimeOut) {
  test::CannedServer stalled("");
  // Over https the client waits for the server's part of the TLS handshake, which doesn't come.
  OnlineSettings.ServiceBaseUrl = fmt::format("https://127.0.0.1:{}", stalled.port());
  OnlineSettings.ExchangeTimeoutMs = 700;
  const auto start = std::chrono::steady_clock::now();
  RegisterPlayer();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(TaskStatus(), 200);
  // Well above the 700 ms limit, to leave room for a slow machine, yet it fails if the client goes
  // on waiting for the server.
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(OddServerTest, UntrustedCertificateIsAFailedExchange) {
  fs::path dir = test::TempDir() / "service";
  fs::create_directories(dir);
  test::RankdProcess service;
  std::string error;
  ASSERT_TRUE(service.Start(dir, {}, error)) << error;
  OnlineSettings.ServiceBaseUrl = service.BaseUrl();
  OnlineSettings.CaFile = "";  // the system's authorities do not know the test's
  RegisterPlayer();
  // A rejected certificate gives the same 200 as a server that can't be reached.
  EXPECT_EQ(TaskStatus(), 200);
  OnlineSettings.CaFile = (test::TestCertDir() / "ca.pem").string();
  // The same process now answers, so the changed CaFile took effect on the next request without
  // any restart.
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 1);
}

}  // namespace
}  // namespace vyr
