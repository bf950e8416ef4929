// The battle mechanisms that attack patterns arm from the data: the counter value that a virus
// attack of that counter key answers with a counter strike (or, value 5, a dodge), the navi's
// counter guard, and the trigger flag after which kind 2 fires its attack 1.
#include <gtest/gtest.h>

#include "battle/attacks.h"
#include "battle/battle_data.h"
#include "battle/battle_step.h"
#include "battle/viruses.h"
#include "battle_fixture.h"
#include "boot/boot_tables.h"
#include "runtime/keys.h"

namespace vyr::test {
namespace {

// The chip the navi uses in these tests, its action and its pattern: a stance on its own panel
// that lasts 40 frames and arms what `spec` says.
constexpr int32_t kStanceChip = 20, kStanceAction = 20, kStancePattern = 20;
constexpr int32_t kStrikeDamage = 10 * 5;  // the counter strike at attack level 1

class MechanismTest : public BattleTest {
 protected:
  void UseStance(PatternSpec spec, int32_t power = 0) {
    spec.behaviour = 4;
    spec.target = kTargetSelf;
    spec.lifetime = 40;
    SetPattern(kStancePattern, spec);
    SetAction(kStanceAction, kStancePattern, 2, 0);
    SetChip(kStanceChip, 0, power, 0, kStanceAction);
    Battle.ChipQueue[0] = BootTables.ChipData[kStanceChip];
    Battle.NextChipIndex = 0;
    Press(KEY_A);
    RunFrames(1);
  }
  // Runs action frames, and the announcement frames of any announcement they start, until
  // `done` or `limit` frames.
  template <typename Done>
  int32_t RunUntil(Done done, int32_t limit) {
    int32_t frames = 0;
    for (; frames < limit && !done(); ++frames) {
      if (Battle.ChipAnnounceTimer > 0) {
        StepAnnouncement();
      } else {
        RunFrames(1);
      }
    }
    return frames;
  }
};

TEST_F(MechanismTest, AnArmedCounterAnsweredByAVirusAttackOfThatKeyStrikesEveryVirus) {
  // Two stationary viruses whose attack carries counter key 2 (element 2 for the strike).
  for (int32_t level = 0; level < 4; ++level) SetVirusStats(9, level, 200, 0, {{0, 10, 2}});
  AddVirus(0, 9, 0, 4, 0);
  AddVirus(1, 9, 0, 5, 2);
  UseStance({.armCounter = 2});
  ASSERT_EQ(Battle.PendingCounter, 2);

  StartAttack(0, 0);
  // The attack's spawn takes the armed value; in the same frame the strike starts.
  RunUntil([] { return Battle.CounterStrike != 0; }, 10);
  ASSERT_EQ(Battle.CounterStrike, 100 + 2);
  EXPECT_EQ(Battle.ChipAnnounceTimer, 1);
  EXPECT_EQ(Battle.PendingCounter, 0);
  RunUntil([] { return Battle.CounterStrike == 0 && Battle.ChipAnnounceTimer == 0; }, 60);
  EXPECT_EQ(Viruses.Slots[0].HP, 200 - kStrikeDamage);
  EXPECT_EQ(Viruses.Slots[1].HP, 200 - kStrikeDamage);
  // The strike shows as its own effect: no hit blink is left behind.
  EXPECT_EQ(Viruses.Slots[0].HitFlash, 0);
  EXPECT_EQ(Viruses.Slots[1].HitFlash, 0);
}

TEST_F(MechanismTest, AVirusAttackOfAnotherKeyLeavesTheCounterArmed) {
  for (int32_t level = 0; level < 4; ++level) SetVirusStats(9, level, 200, 0, {{0, 10, 3}});
  AddVirus(0, 9, 0, 4, 0);
  UseStance({.armCounter = 2});
  StartAttack(0, 0);
  RunFrames(10);
  EXPECT_EQ(Battle.CounterStrike, 0);
  EXPECT_EQ(Battle.PendingCounter, 2);
  EXPECT_EQ(Viruses.Slots[0].HP, 200);
}

TEST_F(MechanismTest, ACounterOfFiveTurnsTheNextHitIntoADodge) {
  AddVirus(0, 9, 0, 5, 1);
  UseStance({.armCounter = 5});
  ASSERT_EQ(Battle.PendingCounter, 5);
  StartAttack(0, 0);
  RunUntil([] { return Battle.PendingCounter == 0; }, 40);
  EXPECT_EQ(Navi.HP, 1000);
  EXPECT_EQ(Battle.TimesDamaged, 0);
  EXPECT_EQ(Viruses.Slots[0].HP, 200 - 10);  // the navi's strike at attack level 1
}

TEST_F(MechanismTest, TheCounterGuardAnswersAHitWhileItsObjectLasts) {
  SetPattern(52, {.behaviour = 4, .target = kTargetOwnPanel});
  SetAction(kGuardAnswer, 52, 0, 0);
  AddVirus(0, 9, 0, 5, 1);
  Viruses.Slots[0].WaitCounter = -100000;  // it shoots only when told to
  UseStance({.counterGuard = 1}, 30);
  ASSERT_EQ(Navi.CounterGuard, 1);
  EXPECT_EQ(Navi.CounterGuardPower, 30);
  StartAttack(0, 0);
  RunFrames(24);
  EXPECT_EQ(Navi.HP, 1000);  // the guard answered instead
  EXPECT_EQ(Battle.TimesDamaged, 0);
  EXPECT_EQ(Navi.CounterGuard, 1);  // guard 1 stays for the next hit

  // When its object's lifetime is over the guard is gone and the next shot hits.
  RunFrames(40);
  EXPECT_EQ(Navi.CounterGuard, 0);
  StartAttack(0, 0);
  RunFrames(24);
  EXPECT_EQ(Navi.HP, 990);
}

TEST_F(MechanismTest, KindTwoFiresItsAttackOneAfterItsTrigger) {
  // Attack 0 is the fixture's shot; attack 1 a second chip of its own.
  SetChip(189, 0, 0, 0, 189);
  SetAction(189, 14, 2, 0);
  GameTables.VirusRecords[1] = {4, 2, 0, 0, 0};
  for (int32_t level = 0; level < 4; ++level) {
    SetVirusStats(2, level, 100, 0, {{0, 0, 0}, {1, 20, 0}});  // attack 0 leaves no stagger
  }
  AddVirus(0, 2, 0, 4, 1);  // in the navi's row: without a trigger it fires attack 0
  RunUntil([] { return Viruses.Slots[0].PendingAttack >= 0; }, 30);
  EXPECT_EQ(Viruses.Slots[0].Variant, 0);
  RunUntil([] { return Viruses.Slots[0].PendingAttack < 0; }, 30);

  UseStance({.trigger = 1});
  ASSERT_EQ(Battle.KindTrigger[kTriggeredKind], 1);
  RunUntil([] { return Viruses.Slots[0].PendingAttack >= 0; }, 60);
  EXPECT_EQ(Viruses.Slots[0].Variant, 1);
  EXPECT_EQ(Viruses.Slots[0].CurrentChip, 189);
  EXPECT_EQ(Battle.KindTrigger[kTriggeredKind], 0);
}

TEST_F(MechanismTest, AVirusObjectArmsNeitherTheCounterNorTheGuard) {
  SetPattern(
      14,
      {.behaviour = 2, .hitEvery = 1, .move = 1, .speed = 10, .counterGuard = 1, .armCounter = 2});
  AddVirus(0, 9, 0, 5, 1);
  StartAttack(0, 0);
  RunFrames(6);
  EXPECT_EQ(Battle.PendingCounter, 0);
  EXPECT_EQ(Navi.CounterGuard, 0);
}

}  // namespace
}  // namespace vyr::test
