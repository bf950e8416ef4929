// The network menu's rules on their own: the score table and its cap, the month check and a
// new month, the path of each registration answer, the series started and scored with a
// stand-in for the battle's result, and the list and folder cursors.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "config/online_settings.h"
#include "scripts/message_window.h"
#include "network/network_menu.h"
#include "scripts/scripts.h"
#include "online/http_client.h"
#include "online/online_state.h"
#include "rankd_harness.h"
#include "screen_probe.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/ranking_series.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "runtime/clock.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/sprites.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr {
namespace {

RankingSeriesRecord Totals(int32_t time, int32_t doubles, int32_t triples, int32_t moves,
                           int32_t damaged, int32_t recoveries, int32_t hp) {
  RankingSeriesRecord s;
  s.SeriesDeleteTime = time;
  s.SeriesDoubleDeletes = doubles;
  s.SeriesTripleDeletes = triples;
  s.SeriesMoves = moves;
  s.SeriesDamaged = damaged;
  s.SeriesRecoveries = recoveries;
  s.SeriesHpPercent = hp;
  return s;
}

TEST(SeriesScore, TableAndCap) {
  struct Case {
    RankingSeriesRecord totals;
    std::array<const char*, kSeriesScoreLines> shown;
    std::array<int32_t, kSeriesScoreLines> points;
    int32_t total;
  };
  const Case cases[] = {
      // The best series there is.
      {Totals(0, 10, 10, 0, 0, 0, 100),
       {"00:00:00", "10", "10", "0", "0", "0", "100%"},
       {30000, 10000, 25000, 20000, 20000, 10000, 25000},
       140000},
      // Counts past their caps score as the cap; a delete time past 99 minutes is worth nothing.
      {Totals(5000000, 12, 11, 0, 0, 0, 150),
       {"99:00:00", "10", "10", "0", "0", "0", "100%"},
       {0, 10000, 25000, 20000, 20000, 10000, 25000},
       110000},
      // 1 min 2.34 s is 6234 hundredths; points never go below 0.
      {Totals(18000 + 600 + 102, 1, 0, 250, 21, 3, 42),
       {"01:02:34", "1", "0", "250", "21", "3", "42%"},
       {30000 - 6234, 1000, 0, 0, 0, 7000, 10500},
       23766 + 1000 + 7000 + 10500},
      // Totals that no battle could give neither wrap nor earn points.
      {Totals(-5, -3, 0, INT32_MAX, INT32_MAX, -7, -1),
       {"00:00:00", "0", "0", "2147483647", "2147483647", "0", "0%"},
       {30000, 0, 0, 0, 0, 10000, 0},
       40000},
  };
  for (const Case& c : cases) {
    const auto lines = ScoreSeries(c.totals);
    for (int32_t i = 0; i < kSeriesScoreLines; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[size_t(i)].Shown, c.shown[size_t(i)]);
      EXPECT_EQ(lines[size_t(i)].Points, c.points[size_t(i)]);
    }
    EXPECT_EQ(SeriesTotal(c.totals), c.total);
  }
}

// Answers by the script the request names; an empty status means no answer at all.
class ScriptedService : public HttpTransport {
 public:
  HttpAnswer player, score, folder, rankFile;
  std::vector<std::string> urls;
  HttpAnswer Exchange(const HttpExchange& exchange) override {
    urls.push_back(exchange.url);
    if (exchange.url.find("dataget.php") != std::string::npos) return rankFile;
    if (exchange.url.find("ty=qelsr") != std::string::npos) return score;
    if (exchange.url.find("ty=qelfg") != std::string::npos) return folder;
    return player;
  }
};

HttpAnswer Answer(const std::string& status, std::vector<uint8_t> body) {
  HttpAnswer a{true, 200, {{"X-MORVAN-STATUS", status}}, std::move(body), ""};
  return a;
}

// A registration answer: code, date yyyymmdd.
std::vector<uint8_t> PlayerBody(uint8_t code, uint32_t date) {
  std::vector<uint8_t> b(61, 0);
  b[0] = code;
  for (int i = 0; i < 4; ++i) b[size_t(1 + i)] = uint8_t(date >> (24 - 8 * i));
  return b;
}

// A usable ranking battle file: one level-0 virus of kind 1 at row 1, column 4 each.
std::vector<uint8_t> RankFile() {
  std::vector<uint8_t> b(240, 0);
  for (int k = 0; k < 10; ++k) {
    const uint32_t w = 4u << 12 | 1u << 8 | 1u << 2;
    b[size_t(12 * k + 2)] = uint8_t(w >> 8);
    b[size_t(12 * k + 3)] = uint8_t(w);
  }
  return b;
}

struct EndedProcess {
  int status;
};

class NetworkMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = DataDir();
    test::PrepareClientScratchpad(test::TempDir());
    InstallClock(MakeVirtualClock());
    OnlineSettings = OnlineSettingsRecord{};
    OnlineSettings.ServiceBaseUrl = "https://rank.example:8443";
    auto service = std::make_unique<ScriptedService>();
    service_ = service.get();
    SetHttpTransport(std::move(service));
    ResetNetworkMenu();
    ResetRankingSeries();
    ResetSceneControl();
    ResetSceneRequests();
    ResetScriptRequests();
    Progress.SeriesScore = 0;
    Player.MaxHP = 120;
    Player.HP = 30;
    Chips.FolderIndex = 0;
    for (int i = 0; i < kFolderSize; ++i) Chips.Folder[0].Entries[size_t(i)] = 2 + i;
    SetEndProcessHandler([](int status) { throw EndedProcess{status}; });
    OpenNetworkMenu();
  }
  void TearDown() override {
    SetEndProcessHandler(nullptr);
    SetHttpTransport(nullptr);
    InstallClock(nullptr);
    OnlineSettings = OnlineSettingsRecord{};
    SetDataDir(saved_);
    ResetScratchpadStore();
    ResetRanking();
    ResetRankingSeries();
    ResetNetworkMenu();
  }
  static int32_t& Word(int32_t w) { return Store.ScratchpadHeader[size_t(w)]; }
  // One frame with `key` pressed (0 none).
  static void Frame(uint32_t key = 0) {
    Input.KeyEvent = key;
    NetworkMenuStep();
  }
  // From the first message to the registration's result.
  void RegisterThroughDialogue() {
    Frame(KEY_A);  // message 11: register?
    Frame(KEY_A);  // yes: message 141, registering on the next frame
    Frame();
  }
  void ExpectAt(int32_t page, int32_t step, int32_t message) {
    EXPECT_EQ(NetMenu.NetPage, page);
    EXPECT_EQ(NetMenu.NetStep, step);
    EXPECT_EQ(NetMenu.NetMessage, message);
  }
  // Registered in the ranking month already: on the standing page, step 0.
  void ReachStanding() {
    Word(kRankYearWord) = 2027;
    Word(kRankMonthWord) = 3;
    service_->player = Answer("OK", PlayerBody(1, 20270315));
    RegisterThroughDialogue();
    Frame(KEY_A);
    ASSERT_EQ(NetMenu.NetPage, kNetPageStanding);
  }
  ScriptedService* service_ = nullptr;
  std::filesystem::path saved_;
};

TEST_F(NetworkMenuTest, EachRegistrationAnswerLeadsItsWay) {
  struct Case {
    const char* what;
    HttpAnswer answer;
    int32_t step, message, source;
  };
  std::vector<uint8_t> message = PlayerBody(0x6F, 0);
  message[1] = 2;
  const Case cases[] = {
      {"registered", Answer("OK", PlayerBody(1, 20270315)), 3, 142, kNetSystemSource},
      {"version refused", Answer("OK", PlayerBody(120, 20270315)), 9, 7, kNetSystem2Source},
      {"maintenance", Answer("OK", PlayerBody(150, 20270315)), 5, 8, kNetSystem2Source},
      {"maintenance header", Answer("MT", {}), 5, 8, kNetSystem2Source},
      {"service message", Answer("OK", message), 5, 0, kNetServiceSource},
      {"refused", Answer("NG", {}), 8, 9, kNetSystem2Source},
      {"no connection", HttpAnswer{}, 8, 9, kNetSystem2Source},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Word(kRankYearWord) = 2027;
    Word(kRankMonthWord) = 3;
    service_->player = c.answer;
    RegisterThroughDialogue();
    ExpectAt(kNetPageEntry, c.step, c.message);
    EXPECT_EQ(NetMenu.NetMessageSource, c.source);
    EXPECT_EQ(Scene.DialogueState, 1);
  }
  // After the error (with its code), A asks to try again.
  Frame(KEY_A);
  ExpectAt(kNetPageEntry, 1, 160);
  EXPECT_EQ(Scene.ChoiceMode, 1);
}

TEST_F(NetworkMenuTest, ServiceMessagePagesThenTheHub) {
  std::vector<uint8_t> body = PlayerBody(0x6F, 0);
  body[1] = 2;
  service_->player = Answer("OK", body);
  RegisterThroughDialogue();
  EXPECT_EQ(NetMenu.ServicePage, 0);
  Frame(KEY_A);
  EXPECT_EQ(NetMenu.ServicePage, 1);
  EXPECT_EQ(Scene.GameMode, kModeNetworkMenu);
  Frame(KEY_A);
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
}

TEST_F(NetworkMenuTest, MonthCheckAndNewMonth) {
  // Same month: no download, the standing stays.
  Word(kRankYearWord) = 2027;
  Word(kRankMonthWord) = 3;
  Word(kBestScoreWord) = 5000;
  Word(kRankPlaceWord) = 4;
  service_->player = Answer("OK", PlayerBody(1, 20270315));
  RegisterThroughDialogue();
  ExpectAt(kNetPageEntry, 3, 142);
  EXPECT_EQ(service_->urls.size(), 1u);
  EXPECT_EQ(Word(kBestScoreWord), 5000);

  // A new month whose battle file does not come: nothing changes and the menu asks again.
  SetUp();
  Word(kRankYearWord) = 2027;
  Word(kRankMonthWord) = 2;
  Word(kBestScoreWord) = 5000;
  Word(kRankPlaceWord) = 4;
  service_->player = Answer("OK", PlayerBody(1, 20270315));
  RegisterThroughDialogue();
  ExpectAt(kNetPageEntry, 1, 160);
  EXPECT_EQ(Word(kRankMonthWord), 2);
  EXPECT_EQ(Word(kBestScoreWord), 5000);
  EXPECT_EQ(Word(kRankPlaceWord), 4);

  // Asked again with the file there: the service's month is the ranking month, from zero.
  service_->rankFile = Answer("OK", RankFile());
  Frame(KEY_A);
  Frame();
  ExpectAt(kNetPageEntry, 3, 142);
  EXPECT_EQ(Word(kRankYearWord), 2027);
  EXPECT_EQ(Word(kRankMonthWord), 3);
  EXPECT_EQ(Word(kBestScoreWord), 0);
  EXPECT_EQ(Word(kRankPlaceWord), 0);
  EXPECT_NE(service_->urls.back().find("rank%2F3.dat"), std::string::npos);
}

TEST_F(NetworkMenuTest, RefusedVersionEndsTheProcessAfterTheOptionalSave) {
  service_->player = Answer("OK", PlayerBody(120, 20270315));
  RegisterThroughDialogue();
  Frame(KEY_A);  // message 7, yes: save first?
  ExpectAt(kNetPageEntry, 13, 16);
  Frame(KEY_RIGHT);  // no
  Frame(KEY_A);
  ExpectAt(kNetPageEntry, 10, 15);
  try {
    Frame(KEY_A);
    FAIL() << "the process went on";
  } catch (const EndedProcess& e) {
    EXPECT_EQ(e.status, 1);
  }
}

// The battle's side of a series, as it leaves the records: totals added, the ranking flag
// cleared, the menu resumed; a deletion also marks the series as not completed.
void StandInBattle(const RankingSeriesRecord& totals, bool deleted) {
  ASSERT_EQ(Scene.GameMode, kModeBattle);
  const int32_t pending = RankingSeries.SeriesResultPending;
  RankingSeries = totals;
  RankingSeries.SeriesResultPending = deleted ? 0 : pending;
  ScriptRequests.TransitionCountdown = 0;
  SceneRequests.BattleRequest.Pending = false;
  if (deleted) NetMenu.NetCursor = 1;
  Scene.GameMode = Scene.ReturnMode;
}

TEST_F(NetworkMenuTest, SeriesIsStartedScoredAndANewRecordOffered) {
  ReachStanding();
  Word(kBestScoreWord) = 1000;
  Frame(KEY_A);  // join? yes
  Frame(KEY_A);
  Frame(KEY_A);  // message 148: the series starts
  EXPECT_EQ(NetMenu.NetStep, -1);
  EXPECT_EQ(RankingSeries.RankingBattle, 1);
  EXPECT_EQ(RankingSeries.SeriesResultPending, 1);
  EXPECT_EQ(Player.HP, Player.MaxHP);
  for (int k = 0; k < kRankingSeriesLength; ++k) EXPECT_EQ(World.WaveTable[1][size_t(k)], k);
  EXPECT_EQ(World.WaveTable[1][10], 0);
  int frames = 0;
  while (Scene.GameMode == kModeNetworkMenu && frames < 20) Frame(), ++frames;
  EXPECT_EQ(frames, 8);  // the encounter flash
  const BattleRequestRecord& r = SceneRequests.BattleRequest;
  EXPECT_TRUE(r.Pending);
  EXPECT_EQ(r.Encounter, 0);
  EXPECT_EQ(r.WaveRow, 1);
  EXPECT_EQ(r.WaveIndex, 1);
  EXPECT_EQ(Scene.ReturnMode, kModeNetworkMenu);

  StandInBattle(Totals(90000, 2, 1, 40, 3, 1, 80), false);
  ASSERT_EQ(RankingSeries.SeriesResultPending, 1);
  Frame();  // back from the series: the breakdown
  EXPECT_EQ(NetMenu.NetPage, kNetPageScore);
  // The menu has taken the result: a deletion in a later ordinary battle is a game over again.
  EXPECT_EQ(RankingSeries.SeriesResultPending, 0);
  Frame();  // the values, one by one
  const int32_t expected = (30000 - 30000) + 2000 + 2500 + 16000 + 17000 + 9000 + 20000;
  EXPECT_EQ(Progress.SeriesScore, expected);
  EXPECT_EQ(Ranking.RankResultText, "New Record!");
  Frame(KEY_A);
  ExpectAt(kNetPageStanding, 4, 150);
  EXPECT_EQ(Word(kBestScoreWord), expected);
  EXPECT_EQ(Ranking.RegisteredFolder, Chips.Folder[0].Entries);

  // Sending it: the top ten follows.
  std::vector<uint8_t> top(269, 0);
  top[0] = 1;
  top[4] = 1;
  service_->score = Answer("OK", top);
  Frame(KEY_A);
  ExpectAt(kNetPageStanding, 5, 154);
  Frame();
  EXPECT_EQ(NetMenu.NetPage, kNetPageTopTen);
  EXPECT_EQ(Word(kRankPlaceWord), 1);
}

TEST_F(NetworkMenuTest, EqualScoreIsNoRecordAndADeletedSeriesAsksAgain) {
  ReachStanding();
  const RankingSeriesRecord totals = Totals(0, 0, 0, 0, 0, 0, 100);
  Word(kBestScoreWord) = SeriesTotal(totals);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Frame(KEY_A);
    Frame(KEY_A);
    Frame(KEY_A);
    while (Scene.GameMode == kModeNetworkMenu) Frame();
    StandInBattle(totals, round == 1);
    Frame();
    if (round == 0) {
      Frame();
      EXPECT_EQ(Ranking.RankResultText, "");
      Frame(KEY_A);
      Frame();
      ExpectAt(kNetPageStanding, 0, 145);
      EXPECT_EQ(Ranking.RegisteredFolder, decltype(Ranking.RegisteredFolder){});
    } else {
      ExpectAt(kNetPageStanding, 3, 149);
      EXPECT_EQ(Scene.ChoiceMode, 1);
    }
  }
}

TEST_F(NetworkMenuTest, SeriesTheBattleCouldNotSetUpScoresNothing) {
  ReachStanding();
  Frame(KEY_A);
  Frame(KEY_A);
  Frame(KEY_A);
  while (Scene.GameMode == kModeNetworkMenu) Frame();
  // The battle refused the encounter and handed straight back, the flag still set.
  Scene.GameMode = Scene.ReturnMode;
  ScriptRequests.TransitionCountdown = 0;
  Frame();
  ExpectAt(kNetPageStanding, 3, 149);
  EXPECT_EQ(RankingSeries.RankingBattle, 0);
}

TEST_F(NetworkMenuTest, OpeningTheMenuMarksHeaderWord50InTheFile) {
  // SetUp opened the menu on a scratchpad whose word 50 was 0.
  EXPECT_EQ(Word(kHeaderBoardVisited), -1);
  Store.ScratchpadHeader = {};
  LoadScratchpadFile();
  LoadHeader();
  EXPECT_EQ(Word(kHeaderBoardVisited), -1);
}

TEST_F(NetworkMenuTest, FolderViewDrawsItsPortraitOnEveryWayIn) {
  // Portrait frames for the first set, without pictures: the drawn code is what counts.
  const size_t sheet = size_t(kPortraitSheets[0]);
  for (auto* t : {&Sheets.FrameX, &Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH, &Sheets.FrameDX,
                  &Sheets.FrameDY})
    (*t)[sheet].assign(10, 0);
  ReachStanding();
  // The player's own folder, from the standing.
  Frame(KEY_SELECT);
  ASSERT_EQ(NetMenu.NetPage, kNetPageFolder);
  MessageWindow.Portrait = -1;
  Frame();
  EXPECT_EQ(MessageWindow.Portrait, kFolderViewPortrait);
  Frame(KEY_B);
  ASSERT_EQ(NetMenu.NetPage, kNetPageStanding);
  // A ranked player's, from the top ten.
  Ranking.RankScores = {900, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  NetMenu.NetPage = kNetPageTopTen;
  Frame();
  std::vector<uint8_t> folder(61, 0);
  folder[0] = 1;
  service_->folder = Answer("OK", folder);
  Frame(KEY_A);
  Frame(KEY_A);
  Frame();
  ASSERT_EQ(NetMenu.NetPage, kNetPageFolder);
  MessageWindow.Portrait = -1;
  Frame();
  EXPECT_EQ(MessageWindow.Portrait, kFolderViewPortrait);
  Sheets.Reset();
}

size_t Colours(const std::vector<uint32_t>& pixels) {
  return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

// The entry dialogue covers the standing's month and place with its plate until the service has
// answered: the plate names the menu and the last ranking month, and the box below shows the
// choices registering leads to, rather than two empty panels.
TEST_F(NetworkMenuTest, TheEntryPageFillsItsPanels) {
  AppContext& app = test::OffscreenAppWithFont();
  OpenNetworkMenu();  // paints its background into the canvas made above
  Frame();
  ASSERT_EQ(NetMenu.NetPage, kNetPageEntry);
  const auto plate = [&] { return test::ScreenRegion(app, 33, 28, 172, 36); };
  const std::vector<uint32_t> never = plate();
  EXPECT_GT(Colours(never), 1u) << "the plate is empty";
  EXPECT_GT(Colours(test::ScreenRegion(app, 40, 106, 160, 38)), 1u) << "the choices' box is empty";
  // A player who has joined a month sees that month there instead.
  Word(kRankYearWord) = 2027;
  Word(kRankMonthWord) = 3;
  Frame();
  EXPECT_NE(plate(), never);
}

// Each folder row's memory size ends at x 206: the page's scroll track lies right of that
// column, so no size is drawn over it.
TEST_F(NetworkMenuTest, TheFolderPagesScrollTrackLiesRightOfTheMemorySizes) {
  AppContext& app = test::OffscreenAppWithFont();
  ReachStanding();
  Frame(KEY_SELECT);
  ASSERT_EQ(NetMenu.NetPage, kNetPageFolder);
  Frame();
  constexpr uint32_t kTrackBlue = 0xC8E0F8;
  const std::vector<uint32_t> sizes = test::ScreenRegion(app, 182, 40, 25, 112);
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), kTrackBlue), 0);
  const std::vector<uint32_t> track = test::ScreenRegion(app, 207, 40, 12, 112);
  EXPECT_GT(std::count(track.begin(), track.end(), kTrackBlue), 0);
}

TEST_F(NetworkMenuTest, TopTenCursorWrapsOverFolderRowsAndTheFolderScrollStops) {
  ReachStanding();
  Ranking.RankScores = {900, 900, 850, 0, 0, 0, 0, 0, 0, 0};
  NetMenu.NetPage = kNetPageTopTen;
  NetMenu.NetCursor = 0;
  Frame();  // draws the list: three rows with a folder
  EXPECT_EQ(Ranking.RankFolderRows, 3);
  Frame(KEY_UP);
  EXPECT_EQ(NetMenu.NetCursor, 2);
  Frame(KEY_DOWN);
  EXPECT_EQ(NetMenu.NetCursor, 0);
  // A failed folder request asks again; a good one opens the folder view.
  service_->folder = Answer("NG", {});
  Frame(KEY_A);
  Frame(KEY_A);
  Frame();
  ExpectAt(kNetPageTopTen, 1, 160);
  std::vector<uint8_t> folder(61, 0);
  folder[0] = 1;
  service_->folder = Answer("OK", folder);
  Frame(KEY_A);
  Frame();
  EXPECT_EQ(NetMenu.NetPage, kNetPageFolder);
  for (const uint32_t key : {KEY_R, KEY_R, KEY_R, KEY_R}) Frame(key);
  EXPECT_EQ(NetMenu.FolderScroll, kMaxFolderScroll);
  Frame(KEY_DOWN);
  EXPECT_EQ(NetMenu.FolderScroll, kMaxFolderScroll);
  Frame(KEY_L);
  EXPECT_EQ(NetMenu.FolderScroll, 16);
  Frame(KEY_B);
  EXPECT_EQ(NetMenu.NetPage, kNetPageTopTen);
  EXPECT_EQ(NetMenu.NetCursor, 0);
}

}  // namespace
}  // namespace vyr
