// The network menu on the demo's road, in headless runs of the game against a vyr-rankd started
// here: the ranking attendant in the player's room opens the menu, the player registers (a new
// month, so the month's battle file comes down), joins the ranking series, and sends the record for
// the top ten and a ranked folder.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "game/network_menu.h"
#include "rankd_harness.h"
#include "resources/scene_state.h"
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

class NetworkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::TempDir();
    std::string error;
    data_ = test::BuildDemoData(
        dir_ / "game", [](json&) {}, error);
    ASSERT_FALSE(data_.empty()) << error;
    const auto serviceDir = dir_ / "service";
    std::filesystem::create_directories(serviceDir);
    ASSERT_EQ(test::RunTool(fmt::format("'{}/vyr-pack/vyr-pack' rank '{}/content/demo' --out '{}' "
                                        ">/dev/null",
                                        VYR_TOOLS_DIR, VYR_SOURCE_DIR, serviceDir.string())),
              0);
    ASSERT_TRUE(service_.Start(serviceDir, {"--today", "20270315"}, error)) << error;
    test::WriteFile(data_ / "config.ini",
                    fmt::format("[online]\nbase_url = {}\nca_file = {}\n", service_.BaseUrl(),
                                (test::TestCertDir() / "ca.pem").string()));
  }
  json Run(int turns, const std::string& keys) {
    return test::RunScripted(data_, turns, keys, {"--seed", "7"});
  }
  std::filesystem::path dir_, data_;
  test::RankdProcess service_;
};

TEST_F(NetworkRoad, RegisterSendTheRecordAndViewARankedFolder) {
  std::string keys = kToTheMenu;
  json state = Run(258, keys);
  ASSERT_EQ(state["GameMode"], kModeNetworkMenu) << state["HubState"];
  EXPECT_EQ(state["NetworkPage"], kNetPageEntry);

  keys += kRegister;
  state = Run(298, keys);
  ASSERT_EQ(state["NetworkPage"], kNetPageStanding);
  EXPECT_EQ(state["ServiceMonth"], json({2027, 3}));
  EXPECT_EQ(state["RankingMonth"], json({2027, 3}));  // a new month began
  EXPECT_EQ(state["BestScore"], 0);
  EXPECT_NE(state["RankVirusTable"][0], json({0, 0, 0}));  // the month's battles came down

  keys += kSendRecord;
  state = Run(340, keys);
  EXPECT_EQ(state["NetworkPage"], kNetPageFolder);
  EXPECT_EQ(state["RankPlace"], 1);
  EXPECT_EQ(state["RankFolderRows"], 1);
  EXPECT_EQ(state["RegisteredFolder"], state["RankedFolder"]);
}

// Joining hands the series over to the battle, whose first frames open the chip selection.
// (The battle does not yet read the series' encounters and totals from the shared record, so
// the series is not fought to its score breakdown here.)
TEST_F(NetworkRoad, RankingSeriesFromTheStanding) {
  std::string keys = std::string(kToTheMenu) + kRegister + kJoin;
  json state = Run(330, keys);
  ASSERT_EQ(state["GameMode"], kModeChipSelect);
  EXPECT_EQ(state["RankingBattle"], 1);
  EXPECT_EQ(state["NetworkStep"], -1);
}

}  // namespace
}  // namespace vyr
