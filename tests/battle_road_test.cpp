// Whole headless runs of the demo into a random battle: the road from "START GAME" into area 1,
// a short walk there until an encounter, the chip selection, and then either a won battle whose
// results bring the player back to the field with the rewards, or a lost one that ends at the
// title.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "resources/scene_state.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// The world road's keys as far as area 1 (see world_road_test.cpp), then a few steps down and
// to the left, which pass the area's encounter threshold.
constexpr const char* kToArea1 =
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n"
    "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n"
    "200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n"
    "300 hold DOWN 42\n345 hold RIGHT 108\n456 hold DOWN 12\n"
    "500 hold DOWN 6\n510 hold LEFT 30\n";

// Fighting from `turn` on: the next chip, a charged shot, a step to another row, `cycles` times;
// with `newChips` every third cycle opens the chip selection with R and confirms its first chip.
std::string Fight(int turn, int cycles, bool newChips) {
  static const char* rows[] = {"UP", "DOWN", "DOWN", "UP"};
  std::string keys;
  for (int c = 0; c < cycles; ++c) {
    keys += std::to_string(turn) + " press A\n";
    turn += 3;
    keys += std::to_string(turn) + " hold B 45\n";
    turn += 48;
    keys += std::to_string(turn) + " press " + rows[c % 4] + "\n";
    turn += 3;
    if (newChips && c % 3 == 2) {
      keys += std::to_string(turn) + " press R\n" + std::to_string(turn + 12) + " press A\n" +
              std::to_string(turn + 14) + " press LEFT\n" + std::to_string(turn + 16) +
              " press A\n";
      turn += 36;
    }
  }
  return keys;
}

class BattleRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    const std::filesystem::path dir = test::TempDir();
    // The checks name the first encounters (0 and 1) met after a few steps in area 1: the road
    // keeps that area's random battles as they were, whichever battles the story gives it.
    data_ = new std::filesystem::path(test::BuildDemoData(
        dir,
        [&dir](json&) {
          const std::filesystem::path file = dir / "content/areas/kitchen-range.json";
          json area = json::parse(test::ReadFile(file));
          area["encounters"] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
          area["encounter_factor"] = 1;
          test::WriteFile(file, area.dump());
        },
        error));
    ASSERT_FALSE(data_->empty()) << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  static json Run(int seed, int turns, const std::string& keys) {
    return test::RunScripted(*data_, turns, keys, {"--seed", std::to_string(seed)});
  }
  // The state after each of `turns` of one run.
  static std::map<int, json> Run(int seed, const std::vector<int>& turns, const std::string& keys) {
    return test::RunScriptedTo(*data_, turns, keys, {"--seed", std::to_string(seed)});
  }

  static std::filesystem::path* data_;
};
std::filesystem::path* BattleRoad::data_ = nullptr;

TEST_F(BattleRoad, AWonEncounterReturnsToTheFieldWithItsRewards) {
  // Seed 7 meets encounter 0 (two Dotmites of 40 HP); the folder's regular chip, a Spark Bolt,
  // is dealt into slot 0.
  std::string keys = kToArea1;
  // Picks the Spark Bolt (checked at 546) and confirms it on the upper button, which LEFT
  // reaches from slot 0, sends the chips (checked at 551), then fights. Each checked turn
  // comes before the next keys.
  keys += "545 press A\n547 press LEFT\n549 press A\n";
  keys += Fight(576, 4, false);
  const auto states = Run(7, {540, 546, 551, 760}, keys);
  json state = states.at(540);
  ASSERT_EQ(state["GameMode"], kModeChipSelect);
  EXPECT_EQ(state["ReturnMode"], kModeField);
  EXPECT_EQ(state["BattleScene"]["EncounterNumber"], 0);
  EXPECT_EQ(state["TransitionCountdown"], 0);
  EXPECT_EQ(state["CustomGauge"], 0);
  EXPECT_EQ(state["Hand"][0], 2);  // the regular chip's entry: Spark Bolt A
  EXPECT_EQ(state["HandOrigins"][5], -1);
  EXPECT_EQ(state["SlotStates"], json({1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(state["HP"], 100);
  const int32_t varnos = state["Varnos"];  // the demo's save starts with some money

  state = states.at(546);
  EXPECT_EQ(state["SelectedSlots"], json::array({0}));
  EXPECT_EQ(state["CursorSlot"], 0);
  state = states.at(551);
  EXPECT_EQ(state["ChipQueue"], json({10}));
  EXPECT_EQ(state["NextChipIndex"], 0);
  EXPECT_EQ(state["Hand"][4], -1);

  state = states.at(760);
  ASSERT_EQ(state["GameMode"], kModeField);
  EXPECT_EQ(state["BattleScene"]["BattleFinished"], 1);
  EXPECT_EQ(state["BattleScene"]["ResultsStep"], 0);
  EXPECT_EQ(state["Varnos"], varnos + 60);  // two Dotmites of 30
  EXPECT_LT(state["HP"].get<int>(), 100);
  EXPECT_EQ(state["HP"], state["Navi"]["HP"]);
  EXPECT_GT(state["BustingLevel"].get<int>(), 0);
  EXPECT_EQ(state["CurrentArea"], 1);
}

TEST_F(BattleRoad, ALostEncounterEndsAtTheTitle) {
  // Seed 16 meets encounter 1; a navi that takes no chip and never fights back is deleted.
  std::string keys = std::string(kToArea1) + "545 press LEFT\n547 press A\n";
  const json state = Run(16, 1500, keys);
  EXPECT_EQ(state["GameMode"], kModeTitle);
  EXPECT_EQ(state["Navi"]["HP"], 0);
  EXPECT_EQ(state["BattleScene"]["GameOverShown"], 0);
  EXPECT_EQ(state["Varnos"], 3000);  // the save's money, untouched by the lost battle
}

}  // namespace
}  // namespace vyr
