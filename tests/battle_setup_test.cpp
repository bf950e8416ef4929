// Setting battles up from the demo's encounters and layouts as vyr-pack builds them, the
// refusal of bad encounter records, the state dump's battle keys, and the simulator run on a
// demo encounter.
#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "boot_content.h"
#include "packed_content.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "host/state_dump_parts.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "test_support.h"

namespace vyr::test {
namespace {

namespace fs = std::filesystem;

// Drives SetUpBattle against process-wide state: each case starts from cleared globals refilled
// from a demo build that the whole suite shares. A case adjusts Player, Scene, Skills or
// GameTables, passes an encounter index, then reads the result back from Battle, Scene, Navi and
// the panels. The two simulator cases instead start separate processes on the same data folder and
// judge only exit status and output. Files a case makes go under TempDir(), so the shared folder
// stays as built.
class BattleSetUpTest : public DemoDataSuite {
 protected:
  void SetUp() override {
    ResetScratchpadStore();
    ResetGameTables();
    ResetGameState();
    ResetBootTables();
    ResetSkillEffects();
    ResetBattleState();
    ResetSceneControl();
    // The order matters: the file fills the store, and the battle tables are decoded from that
    // store last. Both checked loaders return something false on success.
    ASSERT_FALSE(ReadScratchpadFile(*data_ / "Vyr.sp", Store.Scratchpad));
    LoadHeader();
    ASSERT_FALSE(TryLoadDataSegments());
    DecodeBattleTablesFromStore();
    Player.HP = Player.MaxHP = 100;
    Scene.GameMode = kModeField;
    BattleEnvironment = BattleEnvironmentRecord{};
  }
  // The globals outlive the fixture, so later suites in this process would otherwise see demo
  // tables.
  void TearDown() override {
    ResetBattleState();
    ResetGameTables();
    ResetGameState();
    ResetBootTables();
    ResetSceneControl();
  }
};

TEST_F(BattleSetUpTest, TheDemoLayoutWithEveryStatusBuildsItsPanelsAndViruses) {
  ASSERT_TRUE(SetUpBattle(2));
  // Row by row, six columns each: index = row * 6 + column. The 3 at index 3 is therefore the
  // panel at (3, 0), whose hazard timer is checked below.
  const std::array<int32_t, 18> want = {1, 0, 2, 3,  1, 1,  //
                                        1, 1, 4, -1, 5, 1,  //
                                        1, 6, 7, 1,  1, 1};
  for (int32_t i = 0; i < kPanelCount; ++i)
    EXPECT_EQ(BattleField.Panels[size_t(i)].Status, want[size_t(i)]) << i;
  EXPECT_EQ(PanelAt(3, 0).HazardTimer, 250);
  EXPECT_EQ(Battle.LiveViruses, 3);
  EXPECT_EQ(Viruses.Slots[0].Name, "Leafkin");
  // An occupant is a base for its type plus the slot number, so the panel leads back to the slot.
  EXPECT_EQ(PanelAt(4, 1).Occupant, kOccupantVirus + 0);
  EXPECT_EQ(PanelAt(1, 1).Occupant, kOccupantNavi);
  EXPECT_EQ(Navi.HP, 100);
  EXPECT_EQ(Scene.GameMode, kModeBattle);
  EXPECT_EQ(Scene.ReturnMode, kModeField);
  EXPECT_EQ(Battle.GaugeRate, 1);
  EXPECT_EQ(Battle.HandSize, 5);
  EXPECT_GT(Battle.RewardVarnos, 0);
  EXPECT_GE(Battle.RewardVirus, 0);
  EXPECT_EQ(Battle.NextChipIndex, -1);
}

TEST_F(BattleSetUpTest, TheLayoutsFieldObjectsStandAfterTheSetUp) {
  ASSERT_TRUE(SetUpBattle(5));  // layout 2: a rock on (2, 1)
  const FieldObject& rock = FieldObjects.Slots[4];
  EXPECT_EQ(rock.Active, 1);
  EXPECT_EQ(rock.Kind, 1);
  EXPECT_EQ(rock.Column, 2);
  EXPECT_EQ(PanelAt(2, 1).Occupant, kOccupantFieldObject + 4);
  // The rock is recorded as occupant only; the panel's own status stays normal.
  EXPECT_EQ(PanelAt(2, 1).Status, kPanelNormal);
}

TEST_F(BattleSetUpTest, BadEncounterRecordsAreRefusedAndNothingIsSetUp) {
  struct Case {
    const char* what;
    std::function<void(EncounterRecord&)> damage;
  };
  // Each entry breaks one field of a good record. Position keeps the row in its low four bits, and
  // KindLevel keeps the kind above its two lowest bits, so 40 << 2 is kind 40.
  const Case cases[] = {
      {"a virus on row 3", [](EncounterRecord& e) { e.Position[0] = 4 << 4 | 3; }},
      {"a kind past the stats", [](EncounterRecord& e) { e.KindLevel[0] = 40 << 2; }},
      {"no virus",
       [](EncounterRecord& e) {
         // 0x61 is column 6 and 0xA2 column 10, both past the last column, 5; 0 places no virus
         // either.
         e.Position = {0, 0x61, 0xA2};
       }},
      {"a layout that does not exist", [](EncounterRecord& e) { e.Layout = 200; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restored at the end of each pass so that damage does not add up. The checks in between are
    // EXPECTs, which let the restore run even after a failure.
    const EncounterRecord saved = GameTables.Encounters[0];
    c.damage(GameTables.Encounters[0]);
    EXPECT_FALSE(SetUpBattle(0));
    EXPECT_EQ(Scene.GameMode, kModeField);
    EXPECT_EQ(Battle.LiveViruses, 0);
    GameTables.Encounters[0] = saved;
  }
  EXPECT_FALSE(SetUpBattle(int32_t(GameTables.Encounters.size())));
  EXPECT_FALSE(SetUpBattle(-1));
  // Shows that the untouched record is accepted, so the refusals above came from the damage.
  EXPECT_TRUE(SetUpBattle(0));
}

TEST_F(BattleSetUpTest, HandSizeFromProgramsAndTheAreasThatTakeTwo) {
  Player.CurrentArea = 55;
  ASSERT_TRUE(SetUpBattle(0));
  // The usual 5 less the 2 this area takes.
  EXPECT_EQ(Battle.HandSize, 3);
  // The first set-up switched to battle mode; the second should start from the field too.
  Scene.GameMode = kModeField;
  Player.CurrentArea = 12;
  Skills.SkillCounts[kSkillHandPlus1] = 1;
  Skills.SkillCounts[kSkillHandPlus2] = 2;
  ASSERT_TRUE(SetUpBattle(0));
  // 5 + 1 * 1 + 2 * 2 = 10: each program adds its bonus once per copy held.
  EXPECT_EQ(Battle.HandSize, 10);
}

TEST_F(BattleSetUpTest, TheStateDumpCarriesTheBattleKeys) {
  ASSERT_TRUE(SetUpBattle(3));
  nlohmann::json j;
  DumpBattle(j);
  for (const char* key : {"BattleKind", "GaugeRate", "LiveViruses", "RewardVarnos",
                          "RewardSkorlets", "RewardEntry", "HandSize", "RedrawAvailable"}) {
    EXPECT_TRUE(j.contains(key)) << key;
  }
  ASSERT_EQ(j["Panels"].size(), 18u);
  // Index 7 is row 1, column 1, where the navi stands.
  EXPECT_EQ(j["Panels"][7]["Occupant"], kOccupantNavi);
  ASSERT_EQ(j["Viruses"].size(), 3u);
  EXPECT_EQ(j["Viruses"][0]["Kind"], 6);
  EXPECT_EQ(j["Viruses"][0]["Column"], 3);
  ASSERT_EQ(j["FieldObjects"].size(), 6u);
  ASSERT_EQ(j["AttackObjects"].size(), 30u);
  EXPECT_EQ(j["Navi"]["HP"], 100);
  EXPECT_EQ(j["LiveViruses"], 3);
}

TEST_F(BattleSetUpTest, TheSimulatorWinsTheFirstDemoEncounter) {
  std::string output;
  // The fixed seed makes the fight repeatable.
  ASSERT_EQ(RunCommand(ToolCommand("vyr-battle-sim") + " --data '" + data_->string() +
                           "' --encounter 0 --seed 3 --json",
                       output),
            0)
      << output;
  const nlohmann::json report = nlohmann::json::parse(output);
  EXPECT_EQ(report["outcome"], "won") << output;
  EXPECT_EQ(report["virusesDeleted"], 2);
  EXPECT_GE(report["damageDealt"].get<int>(), 80);  // two viruses of 40 HP
}

// A demo month fought as a series: ten battles won with the HP carried from each to the next;
// a file that is not ranking data is refused.
TEST_F(BattleSetUpTest, TheSimulatorFightsADemoMonthAsASeries) {
  const fs::path dir = TempDir();
  std::string output;
  ASSERT_EQ(RunCommand(ToolCommand("vyr-pack") + " rank '" + VYR_SOURCE_DIR +
                           "/content/demo' --out '" + dir.string() + "'",
                       output),
            0)
      << output;
  const std::string sim = ToolCommand("vyr-battle-sim") + " --data '" + data_->string() + "'";
  ASSERT_EQ(RunCommand(sim + " --ranking '" + (dir / "rank/3.dat").string() + "' --seed 2 --json",
                       output),
            0)
      << output;
  const nlohmann::json report = nlohmann::json::parse(output);
  EXPECT_EQ(report["result"], "won") << output;
  const nlohmann::json& battles = report["battles"];
  ASSERT_EQ(battles.size(), 10u) << output;
  int hp = 100;  // the demo navi starts the series at full HP
  // Follows the HP through the series: a battle begun at 100 with 30 damage taken must report 70
  // left, and the next must start at 70. After the loop, hp holds the last battle's remainder,
  // which the report's total has to match.
  for (const nlohmann::json& b : battles) {
    EXPECT_EQ(b["outcome"], "won");
    EXPECT_EQ(b["hpStart"], hp) << "battle " << b["battle"];
    EXPECT_EQ(b["hpLeft"], hp - b["damageTaken"].get<int>()) << "battle " << b["battle"];
    hp = b["hpLeft"];
  }
  EXPECT_EQ(report["hpLeft"], hp);

  WriteFile(dir / "short.dat", std::string(239, '\0'));
  EXPECT_EQ(RunCommand(sim + " --ranking '" + (dir / "short.dat").string() + "'", output), 1);
  // Status 1 alone could come from some other failure, so the message is checked as well.
  EXPECT_NE(output.find("is not a usable ranking battle file"), std::string::npos) << output;
}

}  // namespace
}  // namespace vyr::test
