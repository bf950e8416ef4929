// Attack objects: the buster shot, Buster MAX mode, the full pool, recovery, spawning off the
// grid.
#include "battle/attacks.h"
#include "battle/navi.h"
#include "battle/viruses.h"
#include "battle_fixture.h"
#include "resources/ranking_series.h"
#include "runtime/keys.h"

namespace vyr::test {
namespace {

using AttackTest = BattleTest;

// The nearer virus of row 1 is in slot 1 and the farther one in slot 0, so column and not slot
// order must pick the victim; slot 2 stands in row 0.
TEST_F(AttackTest, ABusterShotHitsTheFirstVirusInItsRowAndDisappears) {
  AddVirus(0, 9, 0, 5, 1);
  AddVirus(1, 9, 0, 3, 1);
  AddVirus(2, 9, 0, 4, 0);
  RunFrames(1, KEY_B);
  RunFrames(20);
  EXPECT_EQ(Viruses.Slots[1].HP, 199);
  EXPECT_EQ(Viruses.Slots[0].HP, 200);
  EXPECT_EQ(Viruses.Slots[2].HP, 200);
  for (const AttackObject& o : Attacks.Slots) EXPECT_FALSE(o.Active && o.Owner == kOwnerNavi);
}

TEST_F(AttackTest, BusterPowerByAttackLevelAndBusterMaxMode) {
  struct Case {
    int32_t busterMax, ranking, attackLevel, chip, wantPower;
  };
  // Power is the chip's attack times the attack level. The mode adds a factor of 100 for the plain
  // buster outside ranking battles, as in 1 * 3 * 100 = 300, and leaves the charged shot at 10 *
  // 1.
  const Case cases[] = {
      {0, 0, 1, kChipBuster, 1},         {1, 0, 1, kChipBuster, 100},
      {1, 1, 1, kChipBuster, 1},         {1, 0, 3, kChipBuster, 300},
      {1, 0, 1, kChipChargedBuster, 10}, {0, 0, 2, kChipChargedBuster, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busterMax * 1000 + c.ranking * 100 + c.attackLevel * 10 + c.chip);
    BattleEnvironment.BusterMax = c.busterMax;
    RankingSeries.RankingBattle = c.ranking;
    Navi.AttackLevel = c.attackLevel;
    ASSERT_EQ(SpawnAttack(0, c.chip, 1, 1, 1, kOwnerNavi), 1);
    EXPECT_EQ(Attacks.Slots[0].Power, c.wantPower);
  }
}

// Element 3 on ice and element 1 on a healing panel hit double; only the healing panel turns
// normal.
TEST_F(AttackTest, BonusPanelsDoubleTheHitAndOnlyTheHealingPanelIsUsedUp) {
  struct Case {
    int32_t element, panel, wantHp, wantPanel;
  };
  // Chip 30 deals 10 to a virus with 200 HP: doubled it leaves 180, plain 190.
  const Case cases[] = {{3, kPanelIce, 180, kPanelIce},
                        {1, kPanelHealing, 180, kPanelNormal},
                        {2, kPanelIce, 190, kPanelIce}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // Clears the virus, object and panel of the last case; the navi's HP has to be set again after
    // it.
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 1000;
    SetChip(30, 0, 10, c.element, kFxBusterAction);
    AddVirus(0, 9, 0, 4, 1);
    PanelAt(4, 1).Status = c.panel;
    ASSERT_EQ(SpawnAttack(0, 30, 3, 1, 1, kOwnerNavi), 1);
    EXPECT_TRUE(HitAt(0, 4, 1));
    EXPECT_EQ(Viruses.Slots[0].HP, c.wantHp);
    EXPECT_EQ(PanelAt(4, 1).Status, c.wantPanel);
  }
}

TEST_F(AttackTest, AFullPoolHandsSlot29ToTheNextSpawn) {
  for (int32_t i = 0; i < kAttackSlots; ++i) {
    ASSERT_EQ(SpawnAttackAnywhere(kEffectExplosion, i % 6, i % 3, 0, kOwnerEffect), i);
  }
  // With no slot free the last one is handed out instead of an error, and the spawn below replaces
  // what it held.
  EXPECT_EQ(FreeAttackSlot(), 29);
  EXPECT_EQ(SpawnAttackAnywhere(kChipBuster, 1, 1, 1, kOwnerNavi), 29);
  EXPECT_EQ(Attacks.Slots[29].Kind, kChipBuster);
  for (int32_t i = 0; i < 29; ++i) EXPECT_EQ(Attacks.Slots[size_t(i)].Kind, kEffectExplosion);
}

TEST_F(AttackTest, ARecoveryNeverPassesTheMaximumAndCountsOnce) {
  // 980 + 50 would be 1030, so the cap at 1000 must cut the heal.
  Navi.HP = 980;
  Battle.ChipQueue[0] = BootTables.ChipData[kFxRecoveryChip];  // heals 50
  Battle.NextChipIndex = 0;
  Press(KEY_A);
  RunFrames(6);
  EXPECT_EQ(Navi.HP, 1000);
  EXPECT_EQ(Battle.RecoveryUsed, 1);
  for (const AttackObject& o : Attacks.Slots) EXPECT_FALSE(o.Active && o.Owner == kOwnerNavi);
}

TEST_F(AttackTest, NothingIsSpawnedOffTheGridOrForAChipWithoutARecord) {
  // Columns run from 0 to 5 and rows from 0 to 2, so 6 and -1 are the first values outside.
  EXPECT_EQ(SpawnAttack(0, kChipBuster, 6, 1, 1, kOwnerNavi), -1);
  EXPECT_EQ(SpawnAttack(0, kChipBuster, 0, -1, 1, kOwnerNavi), -1);
  EXPECT_EQ(SpawnAttack(0, 300, 1, 1, 1, kOwnerNavi), -1);
  EXPECT_EQ(SpawnAttack(0, 400, 1, 1, 0, kOwnerVirus), -1);
  EXPECT_EQ(Attacks.Slots[0].Active, 0);
}

TEST_F(AttackTest, AVirusShotHitsTheNaviOnceAndGivesItThirtyFramesOfInvincibility) {
  AddVirus(0, 9, 0, 5, 1);
  StartAttack(0, 0);
  // The shot spawns 4 frames after the attack starts and flies 10 pixels a frame; at 40 pixels a
  // column, the navi four columns away is reached well inside 40 frames.
  RunFrames(40);
  EXPECT_EQ(Navi.HP, 990);
  EXPECT_EQ(Battle.TimesDamaged, 1);
}

}  // namespace
}  // namespace vyr::test
