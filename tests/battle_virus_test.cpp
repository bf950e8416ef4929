// Viruses: pair attacks, attack timing by kind and level, weakness and the halving panel,
// multi-delete counting, and deleting a virus only once.
#include <functional>

#include "battle/battle_data.h"
#include "battle/attacks.h"
#include "boot/boot_tables.h"
#include "battle/viruses.h"
#include "runtime/random.h"
#include "battle_fixture.h"

namespace vyr::test {
namespace {

using VirusTest = BattleTest;

// Frames (counted from 1) at which each virus slot put an attack object on the field.
std::vector<std::vector<int32_t>> AttackFrames(BattleTest&, int32_t frames,
                                               const std::function<void()>& step) {
  std::vector<std::vector<int32_t>> out(kVirusSlots);
  for (int32_t f = 1; f <= frames; ++f) {
    step();
    for (const AttackObject& o : Attacks.Slots) {
      if (o.Active && o.Owner == kOwnerVirus && o.Frame == 1 && o.VirusSlot >= 0) {
        out[size_t(o.VirusSlot)].push_back(f);
      }
    }
  }
  return out;
}

TEST_F(VirusTest, TwoKindZeroVirusesAttackOneAfterTheOtherTenFramesApart) {
  AddVirus(0, 0, 0, 4, 1);
  AddVirus(1, 0, 0, 5, 1);
  EXPECT_EQ(Viruses.Slots[0].PostAttackDelay, 0);
  EXPECT_EQ(Viruses.Slots[1].PostAttackDelay, -1);
  const auto frames = AttackFrames(*this, 60, [&] { RunFrames(1); });
  ASSERT_FALSE(frames[0].empty());
  ASSERT_FALSE(frames[1].empty());
  EXPECT_EQ(frames[1][0] - frames[0][0], 10);
  // And the first attacks again once its partner has attacked: one frame later than 10, as the
  // partner's trigger lands after slot 0 has been updated in that frame.
  ASSERT_GE(frames[0].size(), 2u);
  EXPECT_EQ(frames[0][1] - frames[1][0], 11);
}

TEST_F(VirusTest, ALevelThreeKindNineVirusAttacksEvery25Frames) {
  AddVirus(0, 9, 3, 5, 1);
  const auto frames = AttackFrames(*this, 130, [&] { RunFrames(1); });
  ASSERT_GE(frames[0].size(), 4u);
  for (size_t i = 1; i < frames[0].size(); ++i) {
    EXPECT_EQ(frames[0][i] - frames[0][i - 1], 25) << i;
  }
}

// A kind-10 virus keeps its first choice of direction off column 4 only while it stands in
// that column: from the back column's top row its first step may lead straight into it.
TEST_F(VirusTest, AKindTenVirusAvoidsColumnFourOnlyWhenItStandsThere) {
  int32_t intoColumnFour = 0;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    SeedRandom(seed);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 1000;
    AddVirus(0, 10, 0, 5, 0);
    const VirusRecord& v = Viruses.Slots[0];
    for (int32_t f = 0; f < 60 && v.Column == 5 && v.Row == 0; ++f) RunFrames(1);
    intoColumnFour += v.Column == 4;
  }
  EXPECT_GT(intoColumnFour, 0);
}

// A kind-15 virus steps towards the navi's row and attacks when aligned, or when its step
// fails.
TEST_F(VirusTest, AKindFifteenVirusAttacksWhenItsStepFails) {
  SetVirusStats(15, 0, 100, 0, {{0, 10, 0}});
  AddVirus(0, 15, 0, 4, 0);
  PanelAt(4, 1).Status = kPanelVoid;  // the way down to the navi's row
  bool attacked = false;
  for (int32_t f = 0; f < 40 && !attacked; ++f) {
    RunFrames(1);
    attacked = Viruses.Slots[0].PendingAttack >= 0;
  }
  EXPECT_TRUE(attacked);
  EXPECT_EQ(Viruses.Slots[0].Row, 0);
}

// A move runs at the kind's speed across and up or down alike, and ends in the frame its
// offset passes 20 (across) or 12 (up or down).
TEST_F(VirusTest, AMoveEndsOnceItPassesHalfAPanelAtTheKindsSpeed) {
  struct Case {
    int32_t dx, dy, wantFrames;
  };
  for (const Case c : {Case{1, 0, 5}, Case{0, 1, 3}, Case{0, -1, 3}}) {
    SCOPED_TRACE(c.dx * 10 + c.dy);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 1000;
    AddVirus(0, 9, 0, 4, 1);
    VirusRecord& v = Viruses.Slots[0];
    v.Speed = 5;
    ASSERT_EQ(StepVirus(0, c.dx, c.dy), 1);
    int32_t frames = 0;
    while (v.Column == 4 && v.Row == 1 && frames < 20) {
      UpdateVirus(0);
      ++frames;
    }
    EXPECT_EQ(frames, c.wantFrames);
    EXPECT_EQ(v.SubX, 0);
    EXPECT_EQ(v.SubY, 0);
  }
}

TEST_F(VirusTest, WeaknessDoublesAndTheHalvingPanelRoundsUp) {
  AddVirus(0, 1, 0, 4, 1);  // element 1, weak to element 2
  EXPECT_EQ(DamageVirus(0, 0, 10, 2), 2);
  EXPECT_EQ(Viruses.Slots[0].HP, 80);
  bool weaknessShown = false;
  for (const AttackObject& o : Attacks.Slots)
    weaknessShown |= o.Active && o.Kind == kEffectWeakness;
  EXPECT_TRUE(weaknessShown);
  EXPECT_EQ(DamageVirus(0, 0, 10, 3), 1);
  EXPECT_EQ(Viruses.Slots[0].HP, 70);
  PanelAt(4, 1).Status = kPanelHalving;
  DamageVirus(0, 0, 7, 0);
  EXPECT_EQ(Viruses.Slots[0].HP, 66);
}

TEST_F(VirusTest, DeletesWithinThreeFramesCountAsDoubleAndTripleDeletes) {
  struct Case {
    int32_t gap1, gap2, wantCount, wantBonus;
  };
  for (const Case c : {Case{2, 2, 3, 4}, Case{1, 3, 2, 2}, Case{3, 3, 1, 0}}) {
    SCOPED_TRACE(c.gap1 * 10 + c.gap2);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 1000;
    AddVirus(0, 9, 0, 3, 0);
    AddVirus(1, 9, 0, 4, 1);
    AddVirus(2, 9, 0, 5, 2);
    int32_t highest = 1;
    DamageVirus(0, 1, 999, 0);
    RunFrames(c.gap1);
    DamageVirus(1, 1, 999, 0);
    highest = std::max(highest, Battle.MultiDeleteCount);
    RunFrames(c.gap2);
    DamageVirus(2, 1, 999, 0);
    highest = std::max(highest, Battle.MultiDeleteCount);
    EXPECT_EQ(highest, c.wantCount);
    EXPECT_EQ(Battle.VictoryCountdown, 20);
    RunFrames(3);
    EXPECT_EQ(Battle.MultiDeleteBonus, c.wantBonus);
  }
}

// The double-delete banner shows from the frame after the one that starts it, for 15 frames,
// with the count it was started for.
TEST_F(VirusTest, TheMultiDeleteBannerShowsFifteenFramesFromTheNextFrame) {
  AddVirus(0, 9, 0, 3, 0);
  AddVirus(1, 9, 0, 4, 1);
  AddVirus(2, 9, 0, 5, 2);
  DamageVirus(0, 1, 999, 0);
  RunFrames(1);
  DamageVirus(1, 1, 999, 0);
  int32_t started = -1;
  std::vector<int32_t> shown;
  for (int32_t f = 0; f < 30; ++f) {
    RunFrames(1);
    if (started < 0 && Battle.MultiDeleteBanner == 15) started = f;
    shown.push_back(Battle.MultiDeleteShown);
  }
  ASSERT_GE(started, 0);
  EXPECT_EQ(shown[size_t(started)], 0);
  for (int32_t f = started + 1; f <= started + 15; ++f) EXPECT_EQ(shown[size_t(f)], 2) << f;
  EXPECT_EQ(shown[size_t(started + 16)], 0);
}

TEST_F(VirusTest, AVirusBeingDeletedIsNotDeletedAgain) {
  AddVirus(0, 9, 0, 4, 1);
  AddVirus(1, 9, 0, 5, 1);
  ASSERT_EQ(Battle.LiveViruses, 2);
  DeleteVirus(0);
  DeleteVirus(0);
  EXPECT_EQ(DamageVirus(0, 1, 50, 0), 0);
  EXPECT_EQ(Battle.LiveViruses, 1);
  EXPECT_EQ(Battle.VictoryCountdown, 0);
  // Its panel is free at once; the slot ends after the deletion frames.
  EXPECT_EQ(PanelAt(4, 1).Occupant, 0);
  RunFrames(kVirusDeletionFrames);
  EXPECT_EQ(Viruses.Slots[0].Alive, 0);
}

// A kind-12 virus raises its barrier (attack 1: an object on its own panel with effect 17), then
// attacks with its shot (attack 0) while the barrier holds. Its own attacks and the hits the
// barrier takes leave the barrier up; only damage that uses up its HP breaks it, and then it is
// gone for good.
TEST_F(VirusTest, AKindTwelveVirusKeepsItsBarrierUntilDamageBreaksIt) {
  constexpr int32_t kBarrierAction = 191;  // virus attack 3
  SetPattern(20, {.behaviour = 4, .target = kTargetSelf});
  SetAction(kBarrierAction, 20, 0, 0, 17);
  SetChip(kBarrierAction, 0, 0, 0, kBarrierAction);
  GameTables.VirusRecords[3] = {2, 2, 0, 0, 0};
  SetVirusStats(12, 0, 100, 0, {{0, 10, 0}, {3, 40, 0}});
  AddVirus(0, 12, 0, 4, 0);  // out of the navi's row: its shots fly past
  const VirusRecord& v = Viruses.Slots[0];
  int32_t shots = 0;
  for (int32_t f = 0; f < 120; ++f) {
    RunFrames(1);
    for (const AttackObject& o : Attacks.Slots) {
      shots += o.Active && o.Owner == kOwnerVirus && o.Kind == kFxVirusShotAction && o.Frame == 1;
    }
    if (f >= 10) {
      ASSERT_EQ(v.BarrierHP, 40) << "frame " << f;
    }
  }
  EXPECT_GE(shots, 4);
  ASSERT_GE(v.BarrierSlot, 0);
  EXPECT_TRUE(Attacks.Slots[size_t(v.BarrierSlot)].Active);
  EXPECT_EQ(v.Stance, 2);

  // A hit the barrier holds: no HP lost, the barrier and its object stay.
  EXPECT_EQ(DamageVirus(0, 1, 30, 0), 1);
  EXPECT_EQ(v.HP, 100);
  EXPECT_EQ(v.BarrierHP, 10);
  ASSERT_GE(v.BarrierSlot, 0);
  EXPECT_TRUE(Attacks.Slots[size_t(v.BarrierSlot)].Active);
  RunFrames(40);
  EXPECT_EQ(v.BarrierHP, 10);

  // The hit that breaks it: what the barrier could not hold reaches the virus.
  EXPECT_EQ(DamageVirus(0, 1, 25, 0), 1);
  EXPECT_EQ(v.HP, 85);
  EXPECT_EQ(v.BarrierHP, 0);
  EXPECT_EQ(v.BarrierSlot, -1);
  EXPECT_EQ(v.Stance, 0);
  RunFrames(120);
  EXPECT_EQ(v.BarrierHP, 0);
  EXPECT_EQ(v.BarrierSlot, -1);
}

TEST_F(VirusTest, AnAttackNamingNoChipMakesNoAttack) {
  SetVirusStats(9, 0, 100, 0, {{40, 10, 0}});  // chip 228: past the chip records
  AddVirus(0, 9, 0, 5, 1);
  StartAttack(0, 0);
  EXPECT_EQ(Viruses.Slots[0].PendingAttack, -1);
  RunFrames(60);
  for (const AttackObject& o : Attacks.Slots) EXPECT_FALSE(o.Active && o.Owner == kOwnerVirus);
}

TEST_F(VirusTest, AColumnOfSixOrAKindOutsideTheStatsLeavesTheSlotEmpty) {
  EXPECT_FALSE(InitVirus(0, 9, 6, 1, 0));
  EXPECT_FALSE(InitVirus(1, 60, 4, 1, 0));
  EXPECT_EQ(Battle.LiveViruses, 0);
  EXPECT_EQ(Viruses.Slots[0].Alive, 0);
}

}  // namespace
}  // namespace vyr::test
