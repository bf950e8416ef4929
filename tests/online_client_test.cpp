// The request layer and the answer parsers on their own: status values, header replacement,
// answers read from zero-filled layouts, refused dates and battle files, the [online] settings
// and the places of the top ten. Real exchanges with the service are in online_service_test.
#include <gtest/gtest.h>

#include <memory>

#include <fmt/format.h>

#include "config/online_settings.h"
#include "online/http_client.h"
#include "online/online_state.h"
#include "online/ranking_requests.h"
#include "online/ranking_screen.h"
#include "rankd_harness.h"
#include "resources/scratchpad.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr {
namespace {

// Answers every exchange with one canned answer and keeps what it was asked.
class FakeTransport : public HttpTransport {
 public:
  // Handed back unchanged for every request until a test replaces it, so one setting can serve
  // several calls.
  HttpAnswer answer;
  // Grows over the whole test in call order. A test that wants to prove that no request went out
  // clears it first.
  std::vector<HttpExchange> seen;
  HttpAnswer Exchange(const HttpExchange& exchange) override {
    seen.push_back(exchange);
    return answer;
  }
};

// Gives each test a fake transport, default settings with a fixed base address, and a scratchpad
// in a temporary directory. The settings, the store and the ranking are globals shared with the
// other tests of the process, so TearDown puts them back.
class OnlineClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DataDir();
    test::PrepareClientScratchpad(test::TempDir());
    OnlineSettings = OnlineSettingsRecord{};
    OnlineSettings.ServiceBaseUrl = "https://rank.example:8443";
    auto fake = std::make_unique<FakeTransport>();
    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // transport slot owns the object, so fake_ is usable only until TearDown clears that slot.
    fake_ = fake.get();
    SetHttpTransport(std::move(fake));
  }
  void TearDown() override {
    SetHttpTransport(nullptr);
    OnlineSettings = OnlineSettingsRecord{};
    SetDataDir(saved_);
    ResetScratchpadStore();
    ResetRanking();
  }
  // An empty status sends no header at all rather than an empty one. The whole answer is assigned
  // anew, so no header or body of an earlier answer is left over.
  void Answer(const std::string& status, std::vector<uint8_t> body, int32_t http = 200) {
    fake_->answer = {true, http, {}, std::move(body), ""};
    if (!status.empty()) fake_->answer.headers = {{"x-morvan-status", status}};
  }
  // Returns a reference into the stored header, so tests use it both to set up words and to check
  // them.
  static int32_t& Word(int32_t w) { return Store.ScratchpadHeader[size_t(w)]; }
  FakeTransport* fake_ = nullptr;
  std::filesystem::path saved_;
};

// Takes ints so that computed values such as int(d >> 24) can stand in the braces, where a list of
// uint8_t would refuse them as narrowing. Values must lie in 0 to 255.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(StatusToTaskTest, ExactTwoCharacterValues) {
  // The match is on the whole text and its case: "ok", "OKK" and "N" fall to 255 like any unknown
  // value, while the empty text has its own value, 200.
  const std::pair<const char*, int32_t> cases[] = {{"", 200},  {"NG", 100}, {"MT", 150},
                                                   {"OK", 0},  {"ok", 255}, {"OKK", 255},
                                                   {"N", 255}, {"XX", 255}};
  for (const auto& [value, task] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(StatusToTask(value), task);
  }
}

TEST(MergeHeadersTest, LaterValueOfTheSameNameReplacesTheEarlier) {
  const HttpHeaders merged = MergeHeaders(
      {{"Content-Type", "text/plain"}, {"X-A", "1"}, {"content-type", "application/octet-stream"}});
  // Names compare without regard to case. The replaced entry keeps its position and its first
  // spelling, and takes only the new value.
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].first, "Content-Type");
  EXPECT_EQ(merged[0].second, "application/octet-stream");
  EXPECT_EQ(merged[1].second, "1");
}

TEST_F(OnlineClientTest, RegistrationUrlAndAnswerCodes) {
  // Words 55 and 56 become ym as year * 100 + month, here 202703; word 71 goes out as p, and word
  // 73 shows that a negative number keeps its sign.
  Word(71) = 7, Word(72) = 11, Word(73) = -12, Word(74) = 13, Word(55) = 2027, Word(56) = 3;
  // Code 0x70 with number 12345 and the date 2027-03-09.
  Answer("OK", Bytes({0x70, 0x01, 0x35, 0x4C, 0xE5, 0, 0, 0x30, 0x39}));
  RegisterPlayer();
  ASSERT_EQ(fake_->seen.size(), 1u);
  EXPECT_EQ(fake_->seen[0].method, "GET");
  EXPECT_EQ(fake_->seen[0].url,
            "https://rank.example:8443/wp-json/qelvan/party/sreg/isr.php?uid=VGFKVIONZJIP&k=4817"
            "&v0=10300&p=7&n1=11&n2=-12&n3=13&ym=202703");
  // With a number in the answer, code 0x70 ends as status 1. The date is read high byte first:
  // 0x01354CE5 is 20270309, which is split into word 51 = 2027 and word 52 = 3.
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Word(71), 12345);
  EXPECT_EQ(Word(51), 2027);
  EXPECT_EQ(Word(52), 3);

  // Number 0 keeps the old number and the answer code.
  Answer("OK", Bytes({0x70, 0x01, 0x35, 0x4C, 0xE5}));
  // The five bytes end after the date, so the number is read from the zero fill as 0.
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 0x70);
  EXPECT_EQ(Word(71), 12345);

  // No status header: a failed exchange even with a body.
  Answer("", Bytes({1, 0x01, 0x35, 0x4C, 0xE5}));
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 200);
}

TEST_F(OnlineClientTest, ImpossibleMonthIsRefusedAndKeepsTheWords) {
  Word(51) = 2027, Word(52) = 3;
  // Month 13, month 0 and a date of all zeros. Each comes with code 1, which would otherwise be a
  // success.
  for (int32_t date : {20271301, 20270001, 0}) {
    SCOPED_TRACE(date);
    const auto d = uint32_t(date);
    Answer("OK", Bytes({1, int(d >> 24), int(d >> 16 & 0xFF), int(d >> 8 & 0xFF), int(d & 0xFF)}));
    RegisterPlayer();
    EXPECT_EQ(TaskStatus(), 255);
    EXPECT_EQ(Word(51), 2027);
    EXPECT_EQ(Word(52), 3);
  }
  // A refused version keeps its code whatever the date.
  Answer("OK", Bytes({120}));
  // One byte leaves the date at 0, which was refused with 255 under code 1 above; here the code
  // wins.
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 120);
}

TEST_F(OnlineClientTest, ServiceMessageIsCappedAtFourPages) {
  std::vector<uint8_t> body(400, 'm');
  body[0] = 0x6F;
  body[1] = 200;  // more pages than the message holds
  body[2] = 'A';
  body[61] = 'B';
  // Byte 0 is the code, byte 1 the page count and the text starts at byte 2, so body[61] lands at
  // index 59.
  Answer("OK", body);
  RegisterPlayer();
  EXPECT_EQ(TaskStatus(), 0x6F);
  EXPECT_EQ(Ranking.ServiceMessagePages, 4);
  EXPECT_EQ(Ranking.ServiceMessage[0], 'A');
  EXPECT_EQ(Ranking.ServiceMessage[59], 'B');
  EXPECT_EQ(Ranking.ServiceMessage[359], 'm');

  // A short message answer leaves zeros after its end.
  Answer("OK", Bytes({0x6F, 1, 'x'}));
  // Index 1 held 'm' from the long message, so the zero checked below also shows that the old text
  // is gone.
  RegisterPlayer();
  EXPECT_EQ(Ranking.ServiceMessagePages, 1);
  EXPECT_EQ(Ranking.ServiceMessage[0], 'x');
  EXPECT_EQ(Ranking.ServiceMessage[1], 0);
}

TEST_F(OnlineClientTest, ScoreAnswerLayout) {
  Word(54) = 5000, Word(55) = 2027, Word(56) = 11, Word(71) = 9;
  std::array<int32_t, 30> folder{};
  for (int i = 0; i < 30; ++i) folder[size_t(i)] = 300 + i;
  // Numbers are high byte first: the place ends at byte 4, the best score at 8, and ten scores
  // start at 9. Ten names of 12 bytes start at 49, the player numbers at 169 (49 + 120), and the
  // folder at 209 with two bytes an entry, low byte first.
  std::vector<uint8_t> body(300, 0);  // longer than the layout: cut
  body[0] = 1;
  body[4] = 3;                                                        // place 3
  body[7] = 0x1F, body[8] = 0x40;                                     // best score 8000
  body[9] = 0xFF, body[10] = 0xFF, body[11] = 0xFF, body[12] = 0xFE;  // first score -2
  // A full name has no terminating zero, so the reader has to stop after twelve bytes by itself
  // instead of running on into the next name.
  for (int i = 0; i < 12; ++i) body[49 + i] = 'N';                    // a name of all twelve bytes
  body[61] = 0;                                                       // the second name is empty
  body[169 + 3] = 42;                                                 // first player number
  body[209] = 0x2C, body[210] = 0x01;                                 // 300
  body[211] = 0xFF, body[212] = 0x01;  // 511: past the decoded entries
  Answer("OK", body);
  RegisterScore(folder);
  ASSERT_EQ(fake_->seen.size(), 1u);
  const HttpExchange& post = fake_->seen[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.url,
            "https://rank.example:8443/wp-json/qelvan/party/sreg/isr.php?uid=VGFKVIONZJIP&k=4817"
            "&v0=10300&ty=qelsr&ym=202711&s=5000&p=9&n1=0&n2=0&n3=0&ym=202711");
  // Thirty entries of two bytes, low byte first: 300 is 0x012C and goes out as 0x2C, 0x01.
  ASSERT_EQ(post.body.size(), 60u);
  EXPECT_EQ(post.body[0], 300 & 0xFF);
  EXPECT_EQ(post.body[1], 300 >> 8);
  EXPECT_EQ(post.headers, (HttpHeaders{{"Content-Type", "application/octet-stream"}}));
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Word(57), 3);
  // The 5000 that was sent is replaced by the best score in the answer.
  EXPECT_EQ(Word(54), 8000);
  EXPECT_EQ(Ranking.RankScores[0], -2);
  EXPECT_EQ(Ranking.RankNames[0], "NNNNNNNNNNNN");
  EXPECT_EQ(Ranking.RankNames[1], "");
  EXPECT_EQ(Ranking.RankPlayerIds[0], 42);
  EXPECT_EQ(Ranking.RegisteredFolder[0], 300);
  EXPECT_EQ(Ranking.RegisteredFolder[1], 0);

  // Another code stores nothing.
  const RankingRecord before = Ranking;
  // The answer carries place 1, so storing it by mistake would change word 57 from 3.
  Answer("OK", Bytes({2, 0, 0, 0, 1}));
  RegisterScore(folder);
  EXPECT_EQ(TaskStatus(), 2);
  EXPECT_EQ(Ranking, before);
  EXPECT_EQ(Word(57), 3);
}

TEST_F(OnlineClientTest, DownloadStoresOnlyAWholeUsableFile) {
  // The file's position in the scratchpad is counted from this word: its byte 2 is looked up on
  // disk at 64 + 200000 + 37120 + 2 = 237186.
  Word(48) = 200000;
  // A file with one level-1 kind-0 virus at row 1, column 4 in every encounter.
  std::vector<uint8_t> file(240, 0);
  // The first 120 bytes hold ten virus records of 12 bytes, the next 120 ten panel records. In a
  // virus record byte 2 has the column in its high half and the row in its low half; byte 3 has
  // the kind above two level bits.
  for (int k = 0; k < 10; ++k) {
    file[size_t(12 * k + 2)] = 0x41;
    file[size_t(12 * k + 3)] = 0x01;
    file[size_t(120 + 12 * k + 1)] = 0x22;
  }
  Answer("", file);  // the status header is not needed for the file
  DownloadRankData(4);
  ASSERT_EQ(fake_->seen.size(), 1u);
  EXPECT_EQ(fake_->seen[0].url,
            "https://rank.example:8443/wp-json/qelvan/sreg/dataget.php?path=https%3A%2F%2F"
            "rank.example%2Fwp-json%2Fqelvan%2Fdata%2Frank%2F4.dat&offset=0&length=0"
            "&checkmodel=false");
  // Here 0 is success and 1 is failure, unlike the registration, where 1 is success.
  EXPECT_EQ(TaskStatus(), 0);
  // Records load as words, high byte first: 00 00 41 01 gives 0x4101, and 00 22 00 00 gives
  // 0x220000.
  EXPECT_EQ(Ranking.RankVirusTable[9][0], 0x4101);
  EXPECT_EQ(Ranking.RankPanelTable[9][0], 0x220000);
  const std::string onDisk = test::ReadFile(DataDir() / "Vyr.sp");
  EXPECT_EQ(uint8_t(onDisk[64 + 200000 + 37120 + 2]), 0x41);

  // Refused: an error page, a short file, a long file, a virus in row 3, an empty encounter.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
  bad.push_back({"404", std::vector<uint8_t>(240, 0)});
  bad.push_back({"short", std::vector<uint8_t>(file.begin(), file.begin() + 239)});
  auto longer = file;
  longer.push_back(0);
  bad.push_back({"long", longer});
  auto row3 = file;
  // Only the first encounter is altered here and in the next two cases, so one bad encounter is
  // enough to refuse the whole file.
  row3[2] = 0x43;
  bad.push_back({"row 3", row3});
  auto empty = file;
  empty[2] = 0, empty[3] = 0;
  bad.push_back({"no virus", empty});
  auto kind = file;
  kind[3] = 34 << 2;
  bad.push_back({"kind without statistics", kind});
  for (const auto& [what, body] : bad) {
    SCOPED_TRACE(what);
    Answer("OK", body, what == "404" ? 404 : 200);
    // The good file is still on disk. Clearing the tables first makes a reload visible, since it
    // would bring back 0x4101.
    ResetRanking();
    DownloadRankData(4);
    EXPECT_EQ(TaskStatus(), 1);
    EXPECT_EQ(Ranking.RankVirusTable[9][0], 0);  // tables not reloaded
    EXPECT_EQ(test::ReadFile(DataDir() / "Vyr.sp"), onDisk);
  }
}

TEST_F(OnlineClientTest, FolderAnswerAndBadPlace) {
  Ranking.RankPlayerIds[2] = 77;
  std::vector<uint8_t> body(61, 0);
  body[0] = 1;
  body[1] = 5;
  // The last of thirty two-byte entries, at 1 + 2 * 29 = 59, low byte first, so it reads as 16.
  body[59] = 0x10, body[60] = 0x00;
  Answer("OK", body);
  FetchRankedFolder(2);
  // The place is only an index: the request carries the player number kept there, 77.
  EXPECT_NE(fake_->seen.back().url.find("&ty=qelfg&x0=77&p="), std::string::npos);
  EXPECT_EQ(TaskStatus(), 1);
  EXPECT_EQ(Ranking.RankedFolder[0], 5);
  EXPECT_EQ(Ranking.RankedFolder[29], 16);

  fake_->seen.clear();
  // Places run from 0 to 9, so 10 is turned away before any exchange.
  FetchRankedFolder(10);
  EXPECT_TRUE(fake_->seen.empty());
  EXPECT_EQ(TaskStatus(), 1);
}

TEST_F(OnlineClientTest, InstallationNumbersAreChosenOnceAndStored) {
  EnsureInstallationIds();
  const int32_t n1 = Word(72), n2 = Word(73), n3 = Word(74);
  EXPECT_GT(n1, 0);
  EXPECT_GT(n2, 0);
  EXPECT_GT(n3, 0);
  EnsureInstallationIds();
  EXPECT_EQ(Word(72), n1);
  // On disk as well, so the next start sends the same numbers.
  ResetScratchpadStore();
  // The store was just reset, so the numbers can come only from the file. The read returns no
  // error, and LoadHeader then fills the header words from the scratchpad, so it has to come
  // second.
  ASSERT_EQ(ReadScratchpadFile(DataDir() / "Vyr.sp", Store.Scratchpad), std::nullopt);
  LoadHeader();
  EXPECT_EQ(Word(72), n1);
  EXPECT_EQ(Word(73), n2);
  EXPECT_EQ(Word(74), n3);
}

TEST(RankPlacesTest, EqualScoresShareAPlace) {
  // A place is one more than the count of higher scores: 850 follows two scores of 900 and gets 3.
  // Zero and negative scores are ranked the same way.
  EXPECT_EQ(RankPlaces({900, 900, 850, 0, 0, 0, 0, 0, 0, 0}),
            (std::array<int32_t, 10>{1, 1, 3, 4, 4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(RankPlaces({5, 4, 3, 2, 1, 0, -1, -1, -2, -3}),
            (std::array<int32_t, 10>{1, 2, 3, 4, 5, 6, 7, 7, 9, 10}));
}

TEST(RankingScreenTest, FolderRowsCountScoredRowsAndTheFirst) {
  test::OffscreenApp(1);
  Ranking.RankScores = {900, 900, 850, 0, 0, 0, 0, 0, 0, 0};
  // Drawing also sets RankFolderRows, which is why an offscreen app is needed to test a count.
  DrawRankingScreen(1);
  EXPECT_EQ(Ranking.RankFolderRows, 3);
  Ranking.RankScores = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DrawRankingScreen(1);
  EXPECT_EQ(Ranking.RankFolderRows, 1);
  ResetRanking();
}

TEST(OnlineSettingsTest, SectionValuesAndBadLines) {
  OnlineSettingsRecord s;
  // Complaints about bad lines go to standard output, so valid text must leave it empty, even with
  // Windows line ends, spaces around the equals sign and a foreign section.
  testing::internal::CaptureStdout();
  ApplyOnlineConfigText(
      "[display]\r\nscale=2\r\n[online]\r\nbase_url = https://rank.example:9000/\r\n"
      "service_key=1234\r\nservice_v0=54321\r\nconnect_timeout_ms=750\r\ntimeout_ms=3000\r\n"
      "ca_file=/etc/vyr/ca.pem\r\n",
      s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The slash at the end is dropped.
  EXPECT_EQ(s.ServiceBaseUrl, "https://rank.example:9000");
  EXPECT_EQ(s.ServiceKey, "1234");
  EXPECT_EQ(s.ServiceV0, "54321");
  EXPECT_EQ(s.ConnectTimeoutMs, 750);
  EXPECT_EQ(s.ExchangeTimeoutMs, 3000);
  EXPECT_EQ(s.CaFile, "/etc/vyr/ca.pem");

  const OnlineSettingsRecord before = s;
  const char* bad[] = {"base_url=ftp://x",     "base_url=https://x/path",
                       "base_url=https://a b", "base_url=https://x:99999",
                       "service_key=123",      "service_key=12a4",
                       "service_v0=123456",    "timeout_ms=50",
                       "timeout_ms=ten",       "connect_timeout_ms=",
                       "colour=blue",          "no equals sign"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    testing::internal::CaptureStdout();
    ApplyOnlineConfigText(std::string("[online]\n") + line + "\n", s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("config.ini [online]: ignoring"), std::string::npos) << out;
    // A refused line leaves the earlier value in place instead of falling back to a default.
    EXPECT_EQ(s, before);
  }
  // Other sections with the same keys are not ours.
  ApplyOnlineConfigText("[Online]\nservice_key=9999\n", s);
  // Section names are case-sensitive: 9999 is a well-formed key, so only the spelling of the
  // heading keeps it out.
  EXPECT_EQ(s, before);
}

}  // namespace
}  // namespace vyr
