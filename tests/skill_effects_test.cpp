// Skill effects: the derived levels and limits, kind 22, the HP bonus across refreshes, HP
// Memory, the folder check and the encounter threshold.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "resources/skill_effects.h"
#include "runtime/random.h"

namespace vyr {
namespace {

class SkillEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    ResetSkillEffects();
    ResetSceneControl();
    // Item k is kind k / 5; entry e names chip e (entries 256.. name chip e - 256).
    for (int32_t k = 0; k < kItemCount; ++k) Items.ItemTable[k] = k / 5 | (k % 5) << 8;
    for (int32_t e = 0; e < kChipEntryTableSize; ++e) {
      Chips.ChipEntryTable[e] = (e % 256) << 8 | 1;
    }
    BootTables.ItemNames[23].Amount = 50;
    BootTables.ItemNames[24].Amount = 100;
    BootTables.ItemNames[25].Amount = 1030;
    BootTables.ItemNames[28].Amount = 7;
    Player.MaxHP = 200;
    Player.HP = 200;
    Chips.FoldersOwned = 1;
    Scene.ReturnMode = kModeLocationHub;
  }
  void TearDown() override {
    ResetGameState();
    ResetSkillEffects();
    ResetSceneControl();
  }
  static void Equip(std::initializer_list<int32_t> kinds) {
    Items.EquippedCount = 0;
    for (int32_t kind : kinds) Items.EquippedSkills[Items.EquippedCount++] = 5 * kind + 2;
  }
  static void FillFolder(int32_t f, std::initializer_list<int32_t> chips) {
    auto& folder = Chips.Folder[f];
    folder.Entries.fill(0);
    int32_t j = 0;
    for (int32_t chip : chips) folder.Entries[j++] = chip;
  }
};

struct LevelCase {
  std::vector<int32_t> kinds;
  int32_t attack, charge, mega, giga;
};

TEST_F(SkillEffectsTest, LevelsAndLimits) {
  const std::vector<LevelCase> cases = {
      {{}, 1, 1, 5, 1},
      {{20, 16, 16}, 5, 4, 5, 1},
      {{16}, 2, 1, 5, 1},
      {{17, 17, 17}, 1, 4, 5, 1},
      {{16, 16, 16, 16, 16, 16}, 5, 1, 5, 1},
      {{18}, 5, 1, 5, 1},
      {{19, 17}, 1, 5, 5, 1},
      {{20}, 4, 4, 5, 1},
      {{2, 3, 3}, 1, 1, 10, 1},
      {{4, 4}, 1, 1, 5, 3},
      {{21, 11, 12}, 1, 1, 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.kinds));
    Items.EquippedCount = 0;
    for (int32_t kind : c.kinds) Items.EquippedSkills[Items.EquippedCount++] = 5 * kind;
    RefreshSkillEffects(1);
    EXPECT_EQ(Skills.AttackLevel, c.attack);
    EXPECT_EQ(Skills.ChargeLevel, c.charge);
    EXPECT_EQ(Skills.MegaLimit, c.mega);
    EXPECT_EQ(Skills.GigaLimit, c.giga);
    EXPECT_EQ(Player.MaxHP, 200);
    EXPECT_EQ(Player.HP, 200);
  }
}

TEST_F(SkillEffectsTest, HalfHpKind) {
  Equip({22, 23});
  RefreshSkillEffects(1);
  EXPECT_EQ(Player.MaxHP, 150);  // 200 / 2 + 50
  EXPECT_EQ(Player.HP, 150);
  EXPECT_EQ(Skills.MegaLimit, 6);
  EXPECT_EQ(Skills.SkillCounts[kSkillHandPlus1], 1);  // hand size 5 + 1
  for (int32_t k = kSkillNoFlinch; k <= kSkillGuardSet; ++k)
    EXPECT_EQ(Skills.SkillCounts[k], 1) << k;
  // Taking the effects off gives the base back.
  RefreshSkillEffects(0);
  EXPECT_EQ(Player.MaxHP, 200);
  EXPECT_EQ(Skills.MegaLimit, 5);
}

TEST_F(SkillEffectsTest, GuardSetImpliesThreeKinds) {
  Equip({9});
  RefreshSkillEffects(1);
  EXPECT_EQ(Skills.SkillCounts[kSkillNoFlinch], 1);
  EXPECT_EQ(Skills.SkillCounts[kSkillFloat], 1);
  EXPECT_EQ(Skills.SkillCounts[kSkillSurvive], 1);
  EXPECT_EQ(Skills.SkillCounts[kSkillBarrier], 0);
  EXPECT_EQ(Skills.MegaLimit, 5);
}

TEST_F(SkillEffectsTest, RepeatedRefreshesKeepTheMaximum) {
  Equip({22, 23, 24, 24, 28});
  RefreshSkillEffects(1);
  const int32_t max = Player.MaxHP;
  EXPECT_EQ(max, 100 + 50 + 200 + 7);
  RefreshSkillEffects(1);
  RefreshSkillEffects(1);
  EXPECT_EQ(Player.MaxHP, max);
  // After a load the maximum in memory is the base: mode 2 adds the bonus without taking any.
  RefreshSkillEffects(0);
  RefreshSkillEffects(2);
  EXPECT_EQ(Player.MaxHP, max);
}

TEST_F(SkillEffectsTest, HpKeptInTheFieldOnly) {
  Equip({23});
  Scene.ReturnMode = kModeField;
  Player.HP = 120;
  RefreshSkillEffects(1);
  EXPECT_EQ(Player.HP, 120);
  Player.HP = 900;
  RefreshSkillEffects(1);
  EXPECT_EQ(Player.HP, 250);
  Scene.ReturnMode = kModeLocationHub;
  Player.HP = 10;
  RefreshSkillEffects(1);
  EXPECT_EQ(Player.HP, 250);
}

TEST_F(SkillEffectsTest, EquippedIndicesOutsideTheTablesCountNothing) {
  Items.EquippedSkills = {-1, kItemTableSize, 1 << 30, 5 * 16, 0, 0, 0, 0, 0, 0, 0, 0};
  Items.EquippedCount = 4;
  Items.ItemTable[146] = 200;  // a kind beyond the 29
  Items.EquippedSkills[1] = 146;
  RefreshSkillEffects(1);
  EXPECT_EQ(Skills.AttackLevel, 2);
  Items.EquippedCount = 99;  // a count past the list reads only the list
  RefreshSkillEffects(1);
  EXPECT_EQ(Skills.SkillCounts[0], 8);  // the eight zero slots are item 0, kind 0
}

TEST_F(SkillEffectsTest, HpMemory) {
  struct Case {
    std::vector<int32_t> kinds;
    int32_t base, maxAfter;
  };
  const std::vector<Case> cases = {
      {{}, 980, 1000},   {{}, 981, 981},
      {{23}, 980, 1050},  // the bonus does not count towards the base
      {{22}, 980, 500},   // base 980 shows as 490, +10
      {{22}, 982, 491},   // base 982: nothing
      {{25}, 960, 2000},  // 1990 + 20: capped at 2000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    Items.EquippedCount = 0;
    for (int32_t kind : c.kinds) Items.EquippedSkills[Items.EquippedCount++] = 5 * kind;
    RefreshSkillEffects(0);
    Player.MaxHP = c.base;
    RefreshSkillEffects(2);
    const int32_t hp = Player.HP - 5;
    Player.HP = hp;
    AddHpMemory();
    EXPECT_EQ(Player.MaxHP, c.maxAfter);
    EXPECT_LE(Player.HP, Player.MaxHP);
  }
  // HP follows the step.
  Items.EquippedCount = 0;
  RefreshSkillEffects(0);
  Player.MaxHP = 300;
  Player.HP = 100;
  AddHpMemory();
  EXPECT_EQ(Player.MaxHP, 320);
  EXPECT_EQ(Player.HP, 120);
}

struct FolderCase {
  const char* what;
  std::vector<int32_t> kinds;
  std::vector<int32_t> chips;
  int32_t result;
};

TEST_F(SkillEffectsTest, FolderCheck) {
  const std::vector<FolderCase> cases = {
      {"four copies fit", {}, {10, 10, 10, 10, 0, 0, 0}, kFolderOk},
      {"fifth standard copy", {}, {10, 10, 10, 10, 10}, kFolderFifthCopy},
      {"chip 0 any number", {}, {0, 0, 0, 0, 0, 0}, kFolderOk},
      {"second mega copy", {}, {130, 131, 130}, kFolderSecondMega},
      {"six megas", {}, {130, 131, 132, 133, 134, 135}, kFolderTooManyMega},
      {"six megas with a skill", {2}, {130, 131, 132, 133, 134, 135}, kFolderOk},
      {"two gigas", {}, {177, 178}, kFolderTooManyGiga},
      {"two gigas with a skill", {4}, {177, 178}, kFolderOk},
      {"second giga copy", {4}, {180, 180}, kFolderSecondGiga},
      {"entry past the table names chip 0", {}, {600, 600, 600, 600, 600}, kFolderOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Items.EquippedCount = 0;
    for (int32_t kind : c.kinds) Items.EquippedSkills[Items.EquippedCount++] = 5 * kind;
    Chips.Folder[0].Entries.fill(0);
    for (size_t j = 0; j < c.chips.size(); ++j) Chips.Folder[0].Entries[j] = c.chips[j];
    EXPECT_EQ(RefreshSkillEffects(1), c.result);
  }
}

TEST_F(SkillEffectsTest, FolderCheckStopsAtTheFirstError) {
  Chips.FoldersOwned = 3;
  FillFolder(0, {20, 21});
  FillFolder(1, {177, 178});  // error 5
  FillFolder(2, {10, 10, 10, 10, 10});
  Chips.Folder[2].CopyCount[10] = 42;
  Chips.Folder[2].MegaCount = 7;
  EXPECT_EQ(RefreshSkillEffects(1), kFolderTooManyGiga);
  EXPECT_EQ(Chips.Folder[0].CopyCount[20], 1);
  EXPECT_EQ(Chips.Folder[1].GigaCount, 2);
  EXPECT_EQ(Chips.Folder[2].CopyCount[10], 42);  // not reached
  EXPECT_EQ(Chips.Folder[2].MegaCount, 7);
  // Folders beyond those owned are never checked.
  Chips.FoldersOwned = 1;
  EXPECT_EQ(RefreshSkillEffects(1), kFolderOk);
}

TEST_F(SkillEffectsTest, HighChipNumbersAreNotCountedTwice) {
  // Chips numbered 200 and above count like giga chips; their counters must be cleared by
  // every check, or the second refresh would see a second copy.
  FillFolder(0, {210, 5, 255});
  Equip({4});
  EXPECT_EQ(RefreshSkillEffects(1), kFolderOk);
  EXPECT_EQ(RefreshSkillEffects(1), kFolderOk);
  EXPECT_EQ(Chips.Folder[0].CopyCount[210], 1);
  EXPECT_EQ(Chips.Folder[0].CopyCount[255], 1);
}

TEST_F(SkillEffectsTest, EncounterThreshold) {
  World.EncounterFactor = 10;
  World.StepsWalked = 77;
  SeedRandom(5);
  DrawEncounterThreshold();
  const int32_t t = World.EncounterThreshold;
  EXPECT_EQ(World.StepsWalked, 0);
  EXPECT_GE(t, 100);
  EXPECT_LT(t, 1600);
  // The same draw with skills: +70 % per copy of kind 10, minus a sixth per copy of kind 13.
  Skills.SkillCounts[kSkillFewerBattles] = 1;
  SeedRandom(5);
  DrawEncounterThreshold();
  EXPECT_EQ(World.EncounterThreshold, t + 7 * t / 10);
  Skills.SkillCounts[kSkillFewerBattles] = 0;
  Skills.SkillCounts[kSkillMoreBattles] = 2;
  SeedRandom(5);
  DrawEncounterThreshold();
  EXPECT_EQ(World.EncounterThreshold, t - 2 * t / 6);
  // The factor is an unsigned byte of the area data.
  Skills.SkillCounts[kSkillMoreBattles] = 0;
  World.EncounterFactor = 0x10A;
  SeedRandom(5);
  DrawEncounterThreshold();
  EXPECT_EQ(World.EncounterThreshold, t);
}

TEST_F(SkillEffectsTest, RareShortDistances) {
  // Find seeds whose first draw is 98 or 99: their distances are the shortest of the table.
  World.EncounterFactor = 10;
  int32_t found = 0;
  for (uint64_t seed = 0; seed < 20000 && found < 5; ++seed) {
    SeedRandom(seed);
    if (RandomBelow(100) < 98) continue;
    ++found;
    SeedRandom(seed);
    DrawEncounterThreshold();
    EXPECT_GE(World.EncounterThreshold, 100);
    EXPECT_LT(World.EncounterThreshold, 300);
  }
  EXPECT_EQ(found, 5);
}

}  // namespace
}  // namespace vyr
