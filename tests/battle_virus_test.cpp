// Viruses: pair attacks, attack timing by kind and level, weakness and the halving panel,
// multi-delete counting, and deleting a virus only once.
#include <functional>

#include "battle/attacks.h"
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

// A kind-10 virus keeps off column 4 in its first choice of direction: from the back column it
// only steps forward when it is cornered in the bottom row (down blocked, left next in turn).
// A plain wander would step forward from every row.
TEST_F(VirusTest, AKindTenVirusStepsIntoColumnFourOnlyWhenCornered) {
  int32_t moves = 0;
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SeedRandom(seed);
    // The last run's virus (and the panel it was stepping to) leaves the field first.
    for (int32_t c = 3; c < 6; ++c) {
      for (int32_t r = 0; r < 3; ++r) PanelAt(c, r).Occupant = 0;
    }
    Viruses.Slots[0] = VirusRecord{};
    AddVirus(0, 10, 0, 5, 0);
    const VirusRecord& v = Viruses.Slots[0];
    for (int32_t f = 0; f < 400 && v.Column == 5; ++f) {
      const int32_t row = v.Row, column = v.Column;
      RunFrames(1);
      moves += v.Row != row || v.Column != column;
      if (v.Column == 4) {
        EXPECT_EQ(row, 2) << "seed " << seed << " frame " << f;
      }
    }
  }
  EXPECT_GE(moves, 10);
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
