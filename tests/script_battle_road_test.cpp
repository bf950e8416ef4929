// Battles that event scripts ask for, in headless runs of an edited demo: the arrival in the
// player's room fights a battle series (data operation 27), and then the sister's talk fights a
// single battle (operation 26), which must end with its own results window and reward, not as
// a leftover of the series.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "resources/scene_state.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// The opening's keys as far as the arrival in the player's room (as on the world road).
constexpr const char* kOpening =
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n";

// One battle whose chip selection is open at `turn`: LEFT and A confirm it with no chip (the
// button left of slot 0), then short presses of B fire the buster, which with Buster MAX mode
// on deletes the demo's encounter 4 (one virus in the navi's row) with a shot.
std::string Fight(int turn) {
  std::string keys = fmt::format("{} press LEFT\n{} press A\n", turn, turn + 2);
  for (int shot = 0; shot < 3; ++shot) keys += fmt::format("{} hold B 2\n", turn + 25 + 6 * shot);
  return keys;
}

class ScriptBattleRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::filesystem::path dir = test::TempDir();
    std::string error;
    data_ = new std::filesystem::path(test::BuildDemoData(
        dir,
        [&dir](json& manifest) {
          manifest["header"]["70"] = 1;  // Buster MAX mode
          manifest["save"]["3"] = 2000;  // HP, so that blind keys live through three battles
          manifest["save"]["4"] = 2000;
          manifest["save"]["373"] = 4;  // wave row 0: encounter 4 twice
          manifest["save"]["374"] = 4;
          // The room's arrival starts the series; the sister's first talk a single battle.
          const std::filesystem::path bank = dir / "content/scripts/opening.txt";
          std::string text = test::ReadFile(bank);
          const std::string arrival = "script 10                   # arriving in My Room\n";
          const std::string sister = "script 20                   # the sister, first time\n";
          text.replace(text.find(arrival), arrival.size(), arrival + "  data 27 0 0 0\n");
          text.replace(text.find(sister), sister.size(), sister + "  data 26 0 4 0\n");
          test::WriteFile(bank, text);
        },
        error));
    ASSERT_FALSE(data_->empty()) << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  // The state after each of `turns` of one run.
  static std::map<int, json> Run(const std::vector<int>& turns, const std::string& keys) {
    return test::RunScriptedTo(*data_, turns, keys, {"--seed", "3"});
  }
  static std::filesystem::path* data_;
};
std::filesystem::path* ScriptBattleRoad::data_ = nullptr;

TEST_F(ScriptBattleRoad, AStoryBattleAfterASeriesIsASingleBattleWithItsRewards) {
  // The series: two battles of wave row 0, with the wave banner before each. Then talk, the
  // sister: her script's single battle (from 380), and A through its results (from 495).
  std::string keys = std::string(kOpening) + Fight(165) + Fight(285);
  keys += "380 press RIGHT\n382 press A\n384 press A\n" + Fight(410);
  keys += "495 press A\n497 press A\n499 press A\n501 press A\n";
  const auto states = Run({170, 370, 490, 503}, keys);
  json state = states.at(170);
  ASSERT_EQ(state["GameMode"], kModeChipSelect);
  EXPECT_EQ(state["WaveIndex"], 1);
  EXPECT_EQ(state["BattleScene"]["EncounterNumber"], 4);
  state = states.at(370);
  ASSERT_EQ(state["GameMode"], kModeLocationHub);  // the series is over
  EXPECT_EQ(state["WaveIndex"], 0);
  EXPECT_EQ(state["BattleScene"]["BattleFinished"], 1);
  EXPECT_EQ(state["BattleScene"]["ResultsStep"], 0);  // a series has no results window
  const int32_t varnos = state["Varnos"];

  // The sister's single battle.
  state = states.at(490);
  ASSERT_EQ(state["GameMode"], kModeBattle);
  EXPECT_EQ(state["WaveIndex"], 0);
  EXPECT_EQ(state["BattleScene"]["EncounterNumber"], 4);
  EXPECT_EQ(state["BattleScene"]["ResultsStep"], 1);  // the delete time and the busting level
  EXPECT_EQ(state["Varnos"], varnos);

  // Through the results: the encounter's money (its Pulsar's 130) is paid.
  state = states.at(503);
  EXPECT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["BattleScene"]["ResultsStep"], 0);
  EXPECT_EQ(state["Varnos"], varnos + 130);
}

}  // namespace
}  // namespace vyr
