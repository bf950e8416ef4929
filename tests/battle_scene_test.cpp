// The battle scene on the demo's battle tables: the busting level, the gauge and R/L, the
// results and their rewards (capped, or none for the two story encounters), a ranking series
// carrying HP and adding its statistics once per encounter, and the deletion into the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "battle/battle_scene.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_step.h"
#include "battle/chip_select.h"
#include "boot_content.h"
#include "boot/boot_tables.h"
#include "world/field.h"
#include "network/network_menu.h"
#include "scripts/scripts.h"
#include "online/online_state.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/clock.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "test_support.h"

namespace vyr::test {
namespace {

namespace fs = std::filesystem;

class BattleSceneTest : public DemoDataSuite {
 protected:
  void SetUp() override {
    InstallClock(MakeVirtualClock());  // the 1800 ms waits take no real time
    ResetScratchpadStore();
    ResetGameTables();
    ResetGameState();
    ResetBootTables();
    ResetSkillEffects();
    ResetBattleState();
    ResetBattleSceneState();
    ResetRankingSeries();
    ResetRanking();
    ResetNetworkMenu();
    ResetSceneControl();
    ResetSceneRequests();
    ResetScripts();
    ASSERT_FALSE(ReadScratchpadFile(*data_ / "Vyr.sp", Store.Scratchpad));
    LoadHeader();
    ASSERT_FALSE(TryLoadDataSegments());
    DecodeBattleTablesFromStore();
    Player.HP = Player.MaxHP = 100;
    Chips.FoldersOwned = 1;
    for (int32_t p = 0; p < kFolderSize; ++p)
      Chips.Folder[0].Entries[size_t(p)] = kDefaultFolder[size_t(p)];
    Input = InputState{};
    SeedRandom(11);
  }
  void TearDown() override {
    ResetBattleState();
    ResetBattleSceneState();
    ResetGameTables();
    ResetGameState();
    ResetBootTables();
    ResetSceneControl();
    ResetSceneRequests();
    ResetScripts();
    InstallClock(MakeMonotonicClock());
  }

  // A ranking series handed over as the network menu does it, fought from wave row `row`
  // (`waves` its encounters, the first one asked for), its first frame run. The month's
  // `filled` encounters hold one virus on (4, 1) on normal panels; the others are empty.
  void StartSeries(std::initializer_list<size_t> filled, int32_t row,
                   std::initializer_list<int32_t> waves) {
    for (const size_t k : filled) {
      Ranking.RankVirusTable[k] = {4 << 12 | 1 << 8, 0, 0};
      Ranking.RankPanelTable[k] = {0x222222, 0x222222, 0x222222};
    }
    auto& entries = World.WaveTable[size_t(row)];
    entries.fill(0);
    std::copy(waves.begin(), waves.end(), entries.begin());
    RankingSeries.RankingBattle = 1;
    RankingSeries.SeriesResultPending = 1;
    Scene.GameMode = kModeBattle;
    Scene.ReturnMode = kModeNetworkMenu;
    SceneRequests.BattleRequest = {true, entries[0], 1, row, 1};
    ScriptRequests.TransitionCountdown = 1;
    BattleScene();
  }

  // A battle of encounter `n` asked for from the field (a random one, or with `kind` 1 a
  // script's), its entry wipe run through to the chip selection.
  void EnterFromField(int32_t n, int32_t kind = 0) {
    Scene.ReturnMode = kModeField;
    Scene.GameMode = kModeBattle;
    SceneRequests.BattleRequest = {true, n, kind, 0, 0};
    ScriptRequests.TransitionCountdown = 8;
    for (int32_t i = 0; i < 8; ++i) BattleScene();
    ASSERT_EQ(Scene.GameMode, kModeChipSelect);
  }
  // The ending banner's last frame of a single battle, then the results shown.
  void WinNow() {
    for (VirusRecord& v : Viruses.Slots) v.Alive = 0;
    Battle.VictoryCountdown = -1;
    BattleScene();
    ASSERT_EQ(BattleScn.ResultsStep, 1);
  }
  void PressKey(uint32_t key) {
    Input.KeyEvent = key;
    BattleScene();
  }
};

TEST_F(BattleSceneTest, BustingLevels) {
  struct Case {
    int32_t kind, time, damaged, moved, bonus, level;
  } cases[] = {
      {0, 1499, 0, 2, 0, 9},   // fast, untouched, hardly moved
      {0, 1499, 0, 2, 4, 13},  // and a triple delete
      {0, 10800, 4, 3, 0, 1},  // four hits, 36 seconds
      {0, 20000, 9, 9, 0, 1},  // nothing lower without a negative bonus
      {1, 8970, 0, 3, 0, 11},  // a boss in 29.9 seconds
      {1, 15000, 1, 3, 0, 4},  // a boss in 50 seconds
      {8, 11999, 2, 5, 0, 7},
  };
  for (const Case& c : cases) {
    Battle.BattleKind = c.kind;
    Battle.TimesDamaged = c.damaged;
    Battle.TimesMoved = c.moved;
    Battle.MultiDeleteBonus = c.bonus;
    EXPECT_EQ(BustingLevel(c.time), c.level) << "kind " << c.kind << " time " << c.time;
  }
}

TEST_F(BattleSceneTest, RAndLOpenTheChipSelectionOnlyWithAFullGauge) {
  EnterFromField(1);
  Scene.GameMode = kModeBattle;
  Battle.CustomGauge = 127;
  PressKey(KEY_R);
  EXPECT_EQ(Scene.GameMode, kModeBattle);
  EXPECT_EQ(Input.KeyEvent, 0u);
  EXPECT_EQ(Battle.CustomGauge, 128);  // this frame's step fills it, exactly
  BattleScene();
  EXPECT_EQ(Battle.CustomGauge, 128);  // and it stays there
  PressKey(KEY_L);
  EXPECT_EQ(Scene.GameMode, kModeChipSelect);
  EXPECT_EQ(Battle.CustomGauge, 128);
}

TEST_F(BattleSceneTest, TheResultsGiveTheRewardsCappedAndGoBackToTheField) {
  EnterFromField(1);
  Scene.GameMode = kModeBattle;
  Player.Varnos = 9999990;
  Player.Skorlets = 5;
  Battle.RewardVarnos = 100;
  Battle.RewardSkorlets = 2;
  WinNow();
  Battle.RewardEntry = 28;
  const int32_t before = Chips.ChipEntryTable[28] >> 16;
  Navi.HP = 64;
  PressKey(KEY_A);
  EXPECT_EQ(BattleScn.ResultsStep, 2);
  PressKey(KEY_A);
  EXPECT_EQ(BattleScn.ResultsStep, 3);
  PressKey(KEY_A);
  EXPECT_EQ(BattleScn.ResultsStep, 4);
  PressKey(KEY_A);
  EXPECT_EQ(BattleScn.ResultsStep, 0);
  EXPECT_EQ(Scene.GameMode, kModeField);
  EXPECT_EQ(Player.Varnos, kMaxMoney);
  EXPECT_EQ(Player.Skorlets, 7);
  EXPECT_EQ(Chips.ChipEntryTable[28] >> 16, before + 1);
  EXPECT_EQ(Player.HP, 64);
  EXPECT_EQ(BattleScn.BattleFinished, 1);
}

TEST_F(BattleSceneTest, TheTwoStoryEncountersEndAfterTheLevelWithoutRewards) {
  for (const int32_t n : {340, 344}) {
    EnterFromField(1);
    Scene.GameMode = kModeBattle;
    Battle.EncounterNumber = n;
    Player.Varnos = 10;
    Battle.RewardVarnos = 50;
    WinNow();
    Battle.RewardEntry = 28;
    const int32_t pack = Chips.ChipEntryTable[28];
    PressKey(KEY_A);
    EXPECT_EQ(BattleScn.ResultsStep, 0) << n;
    EXPECT_EQ(Scene.GameMode, kModeField) << n;
    EXPECT_EQ(Player.Varnos, 10) << n;
    EXPECT_EQ(Chips.ChipEntryTable[28], pack) << n;
  }
}

TEST_F(BattleSceneTest, ARankingSeriesKeepsHpAndAddsItsStatisticsOncePerEncounter) {
  StartSeries({5, 6, 7}, 1, {5, 6, 7});
  ASSERT_EQ(Scene.GameMode, kModeChipSelect);
  ASSERT_EQ(Battle.WaveIndex, 1);
  Scene.GameMode = kModeBattle;
  for (int32_t wave = 1; wave <= 3; ++wave) {
    Navi.HP = 100 - 10 * wave;
    Battle.TimesMoved = 2;
    Battle.TimesDamaged = 1;
    Battle.VictoryCountdown = -1;
    BattleScene();
    EXPECT_EQ(BattleScn.ResultsStep, 0);  // no results window in a series
    EXPECT_EQ(RankingSeries.SeriesMoves, 2 * wave);
    EXPECT_EQ(RankingSeries.SeriesDamaged, wave);
    EXPECT_EQ(RankingSeries.SeriesHpPercent, 100 - 10 * wave);
    EXPECT_EQ(BattleEnvironment.RankingViruses, Ranking.RankVirusTable[size_t(4 + wave)]);
    if (wave < 3) {
      EXPECT_EQ(Battle.WaveIndex, wave + 1);
      EXPECT_EQ(Navi.HP, 100 - 10 * wave);  // carried into the next encounter
      EXPECT_EQ(ScriptRequests.TransitionCountdown, 8);
      ScriptRequests.TransitionCountdown = 0;
      Scene.GameMode = kModeBattle;
    }
  }
  EXPECT_EQ(Scene.GameMode, kModeNetworkMenu);
  EXPECT_EQ(Battle.WaveIndex, 0);
  EXPECT_EQ(RankingSeries.RankingBattle, 0);  // fought to the end: the menu scores it
  EXPECT_EQ(RankingSeries.SeriesResultPending, 1);
  EXPECT_EQ(NetMenu.NetCursor, 0);
  EXPECT_EQ(BattleScn.BattleFinished, 1);
}

TEST_F(BattleSceneTest, ARankingSeriesCutShortByAnEmptyEncounterIsNotScored) {
  // Encounter 6 of the stored month is damaged (no virus): the series ends after encounter 5.
  StartSeries({5}, 1, {5, 6});
  ASSERT_EQ(Scene.GameMode, kModeChipSelect);
  Scene.GameMode = kModeBattle;
  Battle.VictoryCountdown = -1;
  BattleScene();
  EXPECT_EQ(Scene.GameMode, kModeNetworkMenu);
  EXPECT_EQ(RankingSeries.RankingBattle, 0);
  EXPECT_EQ(NetMenu.NetCursor, 1);  // not completed: the menu asks to try again
}

TEST_F(BattleSceneTest, ADeletionAfterAWonEncounterEndsTheRankingSeriesNotTheGame) {
  Player.HP = 80;
  StartSeries({5, 6}, 0, {5, 6});
  Scene.GameMode = kModeBattle;
  Battle.VictoryCountdown = -1;
  BattleScene();  // the first encounter won: the second follows
  ASSERT_EQ(Battle.WaveIndex, 2);
  ScriptRequests.TransitionCountdown = 0;
  Navi.HP = 0;
  Battle.DeletionStep = 1;
  BattleScene();
  EXPECT_EQ(Scene.GameMode, kModeNetworkMenu);
  EXPECT_EQ(Player.HP, 80);  // the HP the series began with
  EXPECT_EQ(BattleScn.BattleFinished, 0);
  EXPECT_EQ(NetMenu.NetCursor, 1);  // the menu asks whether to try again
  EXPECT_EQ(BattleScn.GameOverShown, 0);
  EXPECT_EQ(RankingSeries.RankingBattle, 0);
  EXPECT_EQ(RankingSeries.SeriesResultPending, 0);
}

TEST_F(BattleSceneTest, TheNavisDeletionShowsTheGameOverAndGoesToTheTitle) {
  EnterFromField(1);
  Scene.GameMode = kModeBattle;
  Battle.DeletionStep = 1;
  int32_t frames = 0;
  while (BattleScn.GameOverShown == 0 && frames < 100) {
    BattleScene();
    ++frames;
  }
  EXPECT_EQ(frames, 25);  // 15 of the text, then the bars until they meet
  EXPECT_EQ(Scene.GameMode, kModeBattle);
  PressKey(KEY_A);  // too early: the box is still opening
  EXPECT_EQ(Scene.GameMode, kModeBattle);
  for (int32_t i = 0; i < 4; ++i) BattleScene();
  PressKey(KEY_A);
  EXPECT_EQ(Scene.GameMode, kModeTitle);
  EXPECT_EQ(BattleScn.GameOverShown, 0);
}

TEST_F(BattleSceneTest, RunningAwayFromARandomBattleAndNotFromAScriptedOne) {
  EnterFromField(1);
  for (int32_t i = 0; i < 3; ++i) ChipSelectStep();  // the window slides in
  auto key = [](uint32_t k) {
    Input.KeyEvent = k;
    ChipSelectStep();
  };
  // A on the dialog: the first press may only finish typing the message.
  auto answer = [&](int32_t from) {
    for (int32_t i = 0; i < 2 && ChipSelect.EscapeState == from; ++i) key(KEY_A);
  };
  key(KEY_L);
  EXPECT_EQ(ChipSelect.EscapeState, kEscapeAsking);
  EXPECT_EQ(Scene.ChoiceMode, 2);  // "no" first
  answer(kEscapeAsking);
  EXPECT_EQ(ChipSelect.EscapeState, kEscapeNone);  // back to the chips
  key(KEY_L);
  key(KEY_LEFT);
  answer(kEscapeAsking);
  EXPECT_EQ(ChipSelect.EscapeState, kEscapeTrying);
  EXPECT_EQ(Battle.NextChipIndex, -1);
  for (VirusRecord& v : Viruses.Slots) v.HP = 1;  // 3000 / 3: the roll cannot fail
  Navi.HP = 55;
  answer(kEscapeTrying);
  EXPECT_EQ(ChipSelect.EscapeState, kEscapeDone);
  answer(kEscapeDone);
  EXPECT_EQ(Scene.GameMode, kModeField);
  EXPECT_EQ(Player.HP, 55);  // a random battle gives its HP back to the field
  EXPECT_EQ(BattleScn.BattleFinished, 1);

  // A script's battle cannot be run from: the notice, then the chips again.
  ASSERT_NO_FATAL_FAILURE(EnterFromField(1, 1));
  EXPECT_EQ(Battle.NoEscape, 1);
  for (int32_t i = 0; i < 3; ++i) ChipSelectStep();
  key(KEY_L);
  EXPECT_EQ(Scene.ChoiceMode, 0);
  answer(kEscapeAsking);
  EXPECT_EQ(ChipSelect.EscapeState, kEscapeNone);
  EXPECT_EQ(Scene.GameMode, kModeChipSelect);
}

TEST_F(BattleSceneTest, ARefusedEncounterResumesTheSceneThatAskedForIt) {
  Scene.ReturnMode = kModeField;
  Scene.GameMode = kModeBattle;
  SceneRequests.BattleRequest = {true, 100000, 0, 0, 0};
  ScriptRequests.TransitionCountdown = 8;
  BattleScene();
  EXPECT_EQ(Scene.GameMode, kModeField);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 0);
  EXPECT_FALSE(SceneRequests.BattleRequest.Pending);
}

// A script's battle (operations 26 and 27) that asks for it gives the HP of the moment the
// script asked back afterwards; without the flag the navi keeps what the battle left.
TEST_F(BattleSceneTest, AScriptsBattleGivesTheSavedHpBackWhenItsFlagIsSet) {
  for (const int32_t flag : {0, 1}) {
    SCOPED_TRACE(flag);
    Player.HP = 90;
    ScriptRequests.RestoreHpAfterBattle = flag;
    ScriptRequests.SavedHp = 90;
    ASSERT_NO_FATAL_FAILURE(EnterFromField(1, 1));
    EXPECT_EQ(ScriptRequests.RestoreHpAfterBattle, 0);  // the battle took it
    Scene.GameMode = kModeBattle;
    Navi.HP = 30;
    WinNow();
    for (int32_t i = 0; i < 4 && BattleScn.ResultsStep > 0; ++i) PressKey(KEY_A);
    ASSERT_EQ(Scene.GameMode, kModeField);
    EXPECT_EQ(Player.HP, flag != 0 ? 90 : 30);
  }
}

// The draws of a battle's start, as the set-up and the field make them: the reward virus
// among the live ones, a Skorlet roll for each of the three slots (empty ones too), then the
// field's next encounter threshold, whichever scene asked for the battle.
TEST_F(BattleSceneTest, TheSetUpRollsEverySlotThenTheThresholdIsDrawn) {
  struct Case {
    int32_t encounter, viruses, hp;  // the demo's encounter, its live viruses and their HP
    int32_t from;
  };
  for (const Case c : {Case{0, 2, 40, kModeField}, Case{4, 1, 250, kModeField},
                       Case{4, 1, 250, kModeLocationHub}}) {
    SCOPED_TRACE(c.encounter);
    SCOPED_TRACE(c.from);
    // A seed under which an empty slot wins a Skorlet, so that its roll shows in the count.
    uint64_t seed = 0;
    int32_t skorlets = 0, threshold = 0;
    for (bool emptyWins = false; !emptyWins && seed < 500;) {
      SeedRandom(++seed);
      RandomBelow(c.viruses);
      skorlets = 0;
      for (int32_t slot = 0; slot < kVirusSlots; ++slot) {
        const bool wins = (slot < c.viruses ? c.hp / 10 : 0) + RandomBelow(80) > 70;
        skorlets += wins ? 1 : 0;
        emptyWins |= wins && slot >= c.viruses;
      }
      DrawEncounterThreshold();
      threshold = World.EncounterThreshold;
    }
    World.EncounterThreshold = -1;
    World.StepsWalked = 5;
    SeedRandom(seed);
    Scene.ReturnMode = c.from;
    Scene.GameMode = kModeBattle;
    SceneRequests.BattleRequest = {true, c.encounter, c.from == kModeField ? 0 : 1, 0, 0};
    ScriptRequests.TransitionCountdown = 8;
    BattleScene();
    EXPECT_EQ(Battle.RewardSkorlets, skorlets);
    EXPECT_EQ(World.EncounterThreshold, threshold);
    EXPECT_EQ(World.StepsWalked, 0);
  }
}

// The field's special encounter: a navi-type win raises the special's progress counter, a save
// and a load keep it, and the field's next choice is the encounter's next version.
TEST_F(BattleSceneTest, ANaviTypeWinOfASpecialEncounterBringsItsNextVersion) {
  // Special 0 of area 1 (from chapter 2) in its first two versions: the demo's navi-type
  // encounter 7.
  GameTables.Encounters.resize(302);
  GameTables.Encounters[300] = GameTables.Encounters[301] = GameTables.Encounters[7];
  Player.CurrentArea = 1;
  Progress.ChapterCounter = 2;
  Area.Encounters.fill(1);
  Field.SpecialEncounter = -1;
  uint64_t seed = 0;
  while (Field.SpecialEncounter != 0 && seed < 1000) {
    SeedRandom(++seed);
    ChooseEncounter();
  }
  ASSERT_EQ(Field.SpecialEncounter, 0);
  SeedRandom(seed);
  const int32_t n = ChooseEncounter();
  ASSERT_EQ(n, 300);
  ASSERT_NO_FATAL_FAILURE(EnterFromField(n));
  ASSERT_GE(Battle.RewardKind, 21);
  Scene.GameMode = kModeBattle;
  EXPECT_EQ(Field.SpecialEncounter, -1);  // the battle took it
  WinNow();
  EXPECT_EQ(Progress.ProgressCounters[0], 1);
  for (int32_t i = 0; i < 4 && BattleScn.ResultsStep > 0; ++i) PressKey(KEY_A);

  // Saved (into a copy of the game's file) and loaded again.
  struct DataDirBack {
    fs::path saved = DataDir();
    ~DataDirBack() { SetDataDir(saved); }
  } back;
  const fs::path dir = TempDir();
  fs::copy_file(*data_ / "Vyr.sp", dir / "Vyr.sp", fs::copy_options::overwrite_existing);
  SetDataDir(dir);
  ASSERT_TRUE(SaveGame(false));
  Progress.ProgressCounters[0] = 0;
  LoadGame();
  EXPECT_EQ(Progress.ProgressCounters[0], 1);
  Player.CurrentArea = 1;
  SeedRandom(seed);
  EXPECT_EQ(ChooseEncounter(), 301);

  // A script's battle of the same encounter raises nothing, even right after the field chose
  // the special.
  ASSERT_NO_FATAL_FAILURE(EnterFromField(301, 1));
  Scene.GameMode = kModeBattle;
  WinNow();
  EXPECT_EQ(Progress.ProgressCounters[0], 1);
}

}  // namespace
}  // namespace vyr::test
