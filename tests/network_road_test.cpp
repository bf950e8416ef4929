// The network menu on the demo's road, in headless runs of the game against a vyr-rankd started
// here: the ranking attendant in the player's room opens the menu, the player registers (a new
// month, so the month's battle file comes down), sends the record for the top ten and a ranked
// folder, or joins the ranking series, fights its ten battles, and sends the score it made.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "network/network_menu.h"
#include "packed_content.h"
#include "rankd_harness.h"
#include "resources/ranking_series.h"
#include "resources/scene_state.h"
#include "resources/scratchpad_layout.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// Keys by turn: the opening (as on the world road), then Talk with the room's second person,
// the ranking attendant.
constexpr const char* kToTheMenu =
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n"
    "230 press RIGHT\n232 press A\n234 press RIGHT\n236 press A\n";
// The entry dialogue: A, yes to registering; the registration runs, then A to the standing.
constexpr const char* kRegister = "260 press A\n262 press A\n280 press A\n";
// Update Ranking, yes: the score goes out and the top ten comes back; A, yes on the first row.
constexpr const char* kSendRecord =
    "300 press DOWN\n302 press A\n304 press A\n320 press A\n322 press A\n";
// Join Ranking, yes, and A on the good-luck message: the series starts.
constexpr const char* kJoin = "300 press A\n302 press A\n304 press A\n";

// Fighting the series from `turn` on, without moving (the demo's viruses come to the navi's row),
// a cycle at a time, no key at or after `until`: R for the chip selection when the gauge is full,
// then A and LEFT in turn, which in the selection picks what it can from the cursor leftwards and
// confirms on the button left of slot 0, and in the action uses the chips; then a charged shot.
std::string FightSeries(int turn, int until) {
  std::string keys;
  const auto key = [&](int at, const std::string& what) {
    if (at < until) keys += fmt::format("{} {}\n", at, what);
  };
  while (turn < until) {
    key(turn, "press R");
    turn += 14;
    key(turn, "press A");
    turn += 2;
    for (int i = 0; i < 6; ++i, turn += 4) {
      key(turn, "press LEFT");
      key(turn + 2, "press A");
    }
    key(turn, "hold B 45");
    turn += 51;
  }
  return keys;
}

class NetworkRoad : public ::testing::Test {
 protected:
  // The demo's game and its ranking battles; with `seasoned` the navi has 2000 HP, enough for
  // the blind key script below to live through a month's ten battles.
  void Prepare(bool seasoned) {
    dir_ = test::TempDir();
    std::string error;
    data_ = test::BuildDemoData(
        dir_ / "game",
        [seasoned](json& manifest) {
          if (!seasoned) return;
          manifest["save"]["3"] = 2000;  // HP
          manifest["save"]["4"] = 2000;  // maximum HP
        },
        error);
    ASSERT_FALSE(data_.empty()) << error;
    const std::filesystem::path content = std::filesystem::path(VYR_SOURCE_DIR) / "content/demo";
    const auto serviceDir = dir_ / "service";
    std::filesystem::create_directories(serviceDir);
    ASSERT_EQ(test::PackCached("rank", content, serviceDir, "", error), 0) << error;
    ASSERT_TRUE(service_.Start(serviceDir, {"--today", "20270315"}, error)) << error;
    test::WriteFile(data_ / "config.ini",
                    fmt::format("[online]\nbase_url = {}\nca_file = {}\n", service_.BaseUrl(),
                                (test::TestCertDir() / "ca.pem").string()));
  }
  // The state after each of `turns` of one run.
  std::map<int, json> Run(const std::vector<int>& turns, const std::string& keys) {
    return test::RunScriptedTo(data_, turns, keys, {"--seed", "7"});
  }
  std::filesystem::path dir_, data_;
  test::RankdProcess service_;
};

TEST_F(NetworkRoad, RegisterSendTheRecordAndViewARankedFolder) {
  ASSERT_NO_FATAL_FAILURE(Prepare(false));
  // One run: the menu (258), the registration (298), the record sent (340).
  const auto states = Run({258, 298, 340}, std::string(kToTheMenu) + kRegister + kSendRecord);
  json state = states.at(258);
  ASSERT_EQ(state["GameMode"], kModeNetworkMenu) << state["HubState"];
  EXPECT_EQ(state["NetworkPage"], kNetPageEntry);
  EXPECT_EQ(state["ScratchpadHeader"][kHeaderBoardVisited], -1);

  state = states.at(298);
  ASSERT_EQ(state["NetworkPage"], kNetPageStanding);
  EXPECT_EQ(state["ServiceMonth"], json({2027, 3}));
  EXPECT_EQ(state["RankingMonth"], json({2027, 3}));  // a new month began
  EXPECT_EQ(state["BestScore"], 0);
  EXPECT_NE(state["RankVirusTable"][0], json({0, 0, 0}));  // the month's battles came down

  state = states.at(340);
  EXPECT_EQ(state["NetworkPage"], kNetPageFolder);
  EXPECT_EQ(state["MessageWindow"]["portrait"], kFolderViewPortrait);  // drawn from the demo
  EXPECT_EQ(state["RankPlace"], 1);
  EXPECT_EQ(state["RankFolderRows"], 1);
  EXPECT_EQ(state["RegisteredFolder"], state["RankedFolder"]);
}

// Seed 7 wins the ten battles of the demo's March at turn 3828; the series' totals are scored on
// the score page, and the new record goes to the service, whose top ten then shows it.
TEST_F(NetworkRoad, RankingSeriesFoughtScoredAndSent) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  // One run: the series joined (330), won and scored (3930), the score sent (3980).
  std::string keys = std::string(kToTheMenu) + kRegister + kJoin;
  keys += FightSeries(332, 3830);
  keys += "3940 press A\n3950 press A\n";  // A past the breakdown, and yes to sending
  const auto states = Run({330, 3930, 3980}, keys);
  json state = states.at(330);
  ASSERT_EQ(state["GameMode"], kModeChipSelect);
  EXPECT_EQ(state["RankingBattle"], 1);
  EXPECT_EQ(state["NetworkStep"], -1);
  EXPECT_EQ(state["WaveRow"], kRankingWaveRow);
  // The month's first battle (one virus of kind 4), not the encounter table's first.
  EXPECT_EQ(state["Viruses"][0]["Kind"], 4);
  EXPECT_EQ(state["Viruses"][1]["Alive"], 0);

  state = states.at(3930);
  ASSERT_EQ(state["GameMode"], kModeNetworkMenu);
  ASSERT_EQ(state["NetworkPage"], kNetPageScore) << "the series was not won";
  EXPECT_EQ(state["RankingBattle"], 0);
  EXPECT_EQ(state["NetworkStep"], 1);  // the breakdown is shown
  const json& t = state["SeriesTotals"];
  RankingSeriesRecord totals;
  totals.SeriesDeleteTime = t[0];
  totals.SeriesDoubleDeletes = t[1];
  totals.SeriesTripleDeletes = t[2];
  totals.SeriesMoves = t[3];
  totals.SeriesDamaged = t[4];
  totals.SeriesRecoveries = t[5];
  totals.SeriesHpPercent = t[6];
  EXPECT_GT(totals.SeriesDeleteTime, 0);
  EXPECT_GT(totals.SeriesHpPercent, 0);
  const int32_t score = state["SeriesScore"];
  EXPECT_GT(score, 0);
  EXPECT_EQ(score, SeriesTotal(totals));
  EXPECT_EQ(state["BestScore"], 0);

  // A past the breakdown: the new best is kept and the menu asks to send it; yes sends it.
  state = states.at(3980);
  EXPECT_EQ(state["NetworkPage"], kNetPageTopTen);
  EXPECT_EQ(state["BestScore"], score);
  EXPECT_EQ(state["RankPlace"], 1);
  EXPECT_EQ(state["RankScores"][0], score);
  EXPECT_EQ(state["RankScores"][1], 0);
}

}  // namespace
}  // namespace vyr
