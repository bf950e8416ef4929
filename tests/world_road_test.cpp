// The demo's whole road in one headless run of the game: "START GAME" plays the opening into
// the player's room, the player talks, jacks in at the home computer, walks area 0 into area 1
// through an exit and jacks out back to the room.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "boot_content.h"
#include "world/hub.h"
#include "scripts/scripts.h"
#include "resources/scene_state.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// Keys by turn. Each leg starts a few turns after the previous one has settled, so the
// state dumped at its end shows where the road has got to.
constexpr const char* kOpening =  // A on the opening's messages and the room's arrival
    "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n";
constexpr const char* kTalk =  // icon 1: the sister speaks, and B leaves her
    "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n";
constexpr const char* kJackIn =  // icon 2, the home computer, the confirmation answered
    "200 press RIGHT\n202 press A\n204 press A\n206 press A\n230 press A\n";
// From the jack-in point (column 2, row 2) down to row 9, along it to column 20, and down
// onto exit 8 at row 11, which leads to area 1.
constexpr const char* kWalk = "300 hold DOWN 42\n345 hold RIGHT 108\n456 hold DOWN 12\n";
// The jack-out question answered yes, its confirmation, then the warp and the transitions.
constexpr const char* kJackOut =
    "500 press R\n502 press LEFT\n504 press A\n506 press A\n530 press A\n532 press A\n";

class WorldRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto dir = test::TempDir();
    std::string error;
    data_ = new std::filesystem::path(test::BuildDemoData(
        dir, [](json&) {}, error));
    ASSERT_FALSE(data_->empty()) << error;
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  // Runs the game to the last of `turns` with `keys` and returns the state after each.
  static std::map<int, json> Run(const std::vector<int>& turns, const std::string& keys) {
    return test::RunScriptedTo(*data_, turns, keys);
  }

  static std::filesystem::path* data_;
};
std::filesystem::path* WorldRoad::data_ = nullptr;

TEST_F(WorldRoad, StartGameToThePlaceIntoTheFieldThroughAnExitAndOutAgain) {
  // One run, checked where each leg of the road ends.
  const auto states =
      Run({198, 290, 495, 620}, std::string(kOpening) + kTalk + kJackIn + kWalk + kJackOut);
  json state = states.at(198);
  ASSERT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["CurrentPlace"], 0);
  EXPECT_EQ(state["HubState"], kHubIconMenu);
  EXPECT_EQ(state["PersonStates"][0][0], 2);  // the sister has spoken

  state = states.at(290);
  ASSERT_EQ(state["GameMode"], kModeField);
  EXPECT_EQ(state["CurrentArea"], 0);
  EXPECT_EQ(state["JackCounter"], 0);  // the arrival transition has played
  EXPECT_EQ(state["HubState"], kHubIconMenu);
  EXPECT_EQ(state["PlayerX"], 30 * 2 + 15);  // on the jack-in point
  EXPECT_EQ(state["PlayerY"], 30 * 2 + 8);

  state = states.at(495);
  ASSERT_EQ(state["GameMode"], kModeField);
  EXPECT_EQ(state["CurrentArea"], 1);
  EXPECT_EQ(state["PlayerX"], 30 * 20 + 15);  // area 1's exit 8
  EXPECT_EQ(state["PlayerY"], 30 * 2 + 8);
  EXPECT_EQ(state["WarpDirection"], 0);
  EXPECT_EQ(state["WarpCounter"], 0);

  state = states.at(620);
  EXPECT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["CurrentPlace"], 0);
  EXPECT_EQ(state["CurrentArea"], 1);  // the field remembers where the player left it
  EXPECT_EQ(state["HubState"], kHubIconMenu);
  EXPECT_EQ(state["JackCounter"], 0);
  EXPECT_EQ(state["SceneRequest"], 0);
  // The room's arrival script ran after the hub's arrival transition.
  EXPECT_EQ(state["Script"]["number"], 10);
  EXPECT_EQ(state["Hub"]["Picture"], 0);
}

}  // namespace
}  // namespace vyr
