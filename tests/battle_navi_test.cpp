// The navi: buster charge and cooldown timing, chip use with attack-plus chips, ice sliding,
// survival, barrier, the halving panel, weakness and deletion.
#include "battle/attacks.h"
#include "battle/battle_step.h"
#include "battle/field_objects.h"
#include "battle/navi.h"
#include "battle/viruses.h"
#include "battle_fixture.h"
#include "resources/game_state.h"
#include "resources/skill_effects.h"
#include "runtime/keys.h"

namespace vyr::test {
namespace {

using NaviTest = BattleTest;

// Kinds of the navi's attack objects on the field.
std::vector<int32_t> NaviObjects() {
  std::vector<int32_t> kinds;
  for (const AttackObject& o : Attacks.Slots) {
    if (o.Active && o.Owner == kOwnerNavi) kinds.push_back(o.Kind);
  }
  return kinds;
}

TEST_F(NaviTest, HoldingBOneFrameLongerThanTheChargeTimeGivesTheChargedShot) {
  ASSERT_EQ(ChargeTime(), 37);
  struct Case {
    int32_t held;
    int32_t chip;
  };
  for (const Case c : {Case{38, kChipChargedBuster}, Case{37, kChipBuster}, Case{3, kChipBuster}}) {
    SCOPED_TRACE(c.held);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 100;
    RunFrames(c.held, KEY_B);
    EXPECT_EQ(Navi.ChargeCounter, std::min(c.held, ChargeTime() + 1));
    RunFrames(3);  // release, and let the shot leave
    EXPECT_EQ(NaviObjects(), std::vector<int32_t>{c.chip});
  }
}

TEST_F(NaviTest, TheNextChargeStartsFourFramesAfterAShot) {
  RunFrames(10, KEY_B);
  RunFrames(1);
  ASSERT_EQ(Navi.ChargeCounter, -4);
  RunFrames(4, KEY_B);
  EXPECT_EQ(Navi.ChargeCounter, 0);
  RunFrames(1, KEY_B);
  EXPECT_EQ(Navi.ChargeCounter, 1);
}

TEST_F(NaviTest, AttackPlusChipsAreUsedWithTheChipAboveThemAndAddTheirPower) {
  SetChip(20, 0, 50, 0, kFxChargedAction);
  SetChip(21, 4, 10, 0, 0);
  // Picked in the order 20, 21, 21: the first pick is on top of the queue.
  Battle.ChipQueue[2] = BootTables.ChipData[20];
  Battle.ChipQueue[1] = Battle.ChipQueue[0] = BootTables.ChipData[21];
  Battle.NextChipIndex = 2;
  ComputeChipGrouping();
  EXPECT_EQ(Battle.UseCount, 3);
  EXPECT_EQ(Battle.AttackPlusBonus, 20);
  Press(KEY_A);
  EXPECT_EQ(Battle.NextChipIndex, -1);
  EXPECT_EQ(Navi.PendingAttack, 20);
  RunFrames(1);
  int32_t power = -1;
  for (const AttackObject& o : Attacks.Slots) {
    if (o.Active && o.Kind == 20) power = o.Power;
  }
  EXPECT_EQ(power, 70);
}

TEST_F(NaviTest, OnIceTheNaviSlidesUntilBlockedUnlessItIsOfElementTwo) {
  for (int32_t element : {0, 2}) {
    SCOPED_TRACE(element);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 100;
    Navi.Element = element;
    Navi.Column = 0;
    PanelAt(0, 1).Occupant = kOccupantNavi;
    for (int32_t c = 0; c < 3; ++c) PanelAt(c, 1).Status = kPanelIce;
    Press(KEY_RIGHT);
    RunFrames(5);
    EXPECT_EQ(Navi.Column, element == 2 ? 1 : 2);
    EXPECT_EQ(Navi.MoveRequest, 0);
    EXPECT_EQ(PanelAt(Navi.Column, 1).Occupant, kOccupantNavi);
    EXPECT_EQ(PanelAt(0, 1).Occupant, 0);
  }
}

TEST_F(NaviTest, TheSurvivalProgramKeepsOneHpOnlyWhenTwoOrMoreAreLeft) {
  struct Case {
    bool survive;
    int32_t hp;
    int32_t wantHp;
  };
  for (const Case c : {Case{true, 60, 1}, Case{true, 1, 0}, Case{false, 60, 0}}) {
    SCOPED_TRACE(c.hp);
    ResetBattleState();
    Skills.SkillCounts[kSkillSurvive] = c.survive ? 1 : 0;
    Navi.HP = c.hp;
    Navi.MaxHP = 100;
    EXPECT_TRUE(DamageNavi(1, 100, 0));
    EXPECT_EQ(Navi.HP, c.wantHp);
    EXPECT_EQ(Battle.DeletionStep, c.wantHp == 0 ? -1 : 0);
  }
}

TEST_F(NaviTest, ABarrierAbsorbsHitsWithoutCountingThemUntilItsHpIsGone) {
  Navi.Barrier = 50;
  EXPECT_TRUE(DamageNavi(1, 30, 0));
  EXPECT_EQ(Navi.Barrier, 20);
  EXPECT_TRUE(DamageNavi(1, 30, 0));
  EXPECT_EQ(Navi.Barrier, 0);
  EXPECT_EQ(Navi.HP, 1000);
  EXPECT_EQ(Battle.TimesDamaged, 0);
  EXPECT_EQ(Navi.Invincibility, 0);
  EXPECT_TRUE(DamageNavi(1, 30, 0));
  EXPECT_EQ(Navi.HP, 970);
  EXPECT_EQ(Battle.TimesDamaged, 1);
}

TEST_F(NaviTest, DamageRules) {
  struct Case {
    const char* what;
    int32_t element, panel, amount, hitElement, wantHp;
  };
  const Case cases[] = {
      {"plain", 0, kPanelNormal, 7, 0, 993},
      {"halving panel rounds an odd amount up", 0, kPanelHalving, 7, 0, 996},
      {"weakness doubles", 1, kPanelNormal, 10, 2, 980},
      {"no weakness to another element", 1, kPanelNormal, 10, 3, 990},
      {"weakness, then halving", 1, kPanelHalving, 7, 2, 993},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Navi.HP = 1000;
    Navi.Invincibility = 0;
    Navi.Element = c.element;
    PanelAt(1, 1).Status = c.panel;
    EXPECT_TRUE(DamageNavi(1, c.amount, c.hitElement));
    EXPECT_EQ(Navi.HP, c.wantHp);
  }
  // A normal hit leaves 30 frames in which further hits are ignored.
  EXPECT_FALSE(DamageNavi(1, 10, 0));
}

TEST_F(NaviTest, TheDeletionRunsSixteenFramesAndEndsTheAction) {
  Navi.HP = 10;
  ASSERT_TRUE(DamageNavi(1, 10, 0));
  uint32_t key = 0;
  int32_t frames = 0;
  StepResult r = StepResult::kContinue;
  while (r != StepResult::kNaviDeleted && frames < 40) {
    r = StepActionFrame(key, 0);
    ++frames;
  }
  EXPECT_EQ(frames, 16);
  EXPECT_EQ(Battle.DeletionStep, 1);
}

TEST_F(NaviTest, AChipUsedWhileMovingIsDeferredToTheNextFrames) {
  SetChip(20, 0, 50, 0, kFxChargedAction);
  Battle.ChipQueue[0] = BootTables.ChipData[20];
  Battle.NextChipIndex = 0;
  Press(KEY_UP);  // the move is now under way
  ASSERT_GE(Navi.MoveRequest, 6);
  Press(KEY_A);
  EXPECT_EQ(Navi.DeferredUse, 0);
  RunFrames(3);
  EXPECT_EQ(Navi.Row, 0);
  EXPECT_EQ(Navi.DeferredUse, -1);
  EXPECT_EQ(Battle.NextChipIndex, -1);
  EXPECT_EQ(NaviObjects(), std::vector<int32_t>{20});
}

TEST_F(NaviTest, TheDeletingHitStillCountsAndSetsItsTimers) {
  Navi.HP = 10;
  ASSERT_TRUE(DamageNavi(1, 50, 0));
  EXPECT_EQ(Navi.HP, 0);
  EXPECT_EQ(Battle.DeletionStep, -1);
  EXPECT_EQ(Navi.DeathTimer, 16);
  EXPECT_EQ(Battle.TimesDamaged, 1);
  EXPECT_EQ(Navi.Invincibility, 30);
  EXPECT_EQ(Navi.Stagger, 15);
}

// A pushable field object is pushed in whichever direction the navi steps: it slides on to a
// free panel, or its life ends on the spot (an explosion, and a cracked panel under it breaks,
// so the navi cannot follow).
TEST_F(NaviTest, FieldObjectsArePushedInEveryDirection) {
  struct Case {
    const char* what;
    uint32_t key;
    int32_t objectColumn, objectRow, panel;
    bool wantSlid;
    int32_t wantColumn, wantRow;  // of the navi
  };
  const Case cases[] = {
      {"up, off the grid", KEY_UP, 1, 0, kPanelNormal, false, 1, 0},
      {"down, off the grid", KEY_DOWN, 1, 2, kPanelNormal, false, 1, 2},
      {"left, off the grid", KEY_LEFT, 0, 1, kPanelNormal, false, 0, 1},
      {"right, on to the next panel", KEY_RIGHT, 2, 1, kPanelNormal, true, 2, 1},
      {"up, ending on a cracked panel", KEY_UP, 1, 0, kPanelCracked, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 100;
    PanelAt(1, 1).Occupant = kOccupantNavi;
    PanelAt(c.objectColumn, c.objectRow).Status = c.panel;
    InitFieldObject(4, 1, c.objectColumn, c.objectRow, 0);
    Press(c.key);
    RunFrames(3);
    const FieldObject& f = FieldObjects.Slots[4];
    EXPECT_EQ(f.Active != 0, c.wantSlid);
    if (c.wantSlid) {
      EXPECT_EQ(PanelAt(3, 1).Occupant, kOccupantFieldObject + 4);
    }
    EXPECT_EQ(Navi.Column, c.wantColumn);
    EXPECT_EQ(Navi.Row, c.wantRow);
    if (c.panel == kPanelCracked) {
      EXPECT_EQ(PanelAt(1, 0).Status, kPanelBroken);
    }
  }
}

// Only a leftward slide on ice pushes a field object out of its way; a rightward one stops in
// front of it.
TEST_F(NaviTest, AnIceSlideToTheRightStopsAtAFieldObject) {
  struct Case {
    uint32_t key;
    int32_t start, objectColumn, wantColumn;
    bool wantObject;
  };
  for (const Case c : {Case{KEY_RIGHT, 0, 2, 1, true}, Case{KEY_LEFT, 2, 0, 0, false}}) {
    SCOPED_TRACE(c.key);
    ResetBattleState();
    Navi.HP = Navi.MaxHP = 100;
    Navi.Column = c.start;
    PanelAt(c.start, 1).Occupant = kOccupantNavi;
    PanelAt(1, 1).Status = kPanelIce;
    InitFieldObject(4, 1, c.objectColumn, 1, 0);
    Press(c.key);
    RunFrames(4);
    EXPECT_EQ(Navi.Column, c.wantColumn);
    EXPECT_EQ(FieldObjects.Slots[4].Active != 0, c.wantObject);
  }
}

// Opening the chip selection stills every animation: the navi is free at once (the attack it
// had started still comes out), a virus's attack animation is over; and every action starts
// at the first step of its animation.
TEST_F(NaviTest, OpeningTheChipSelectionSendsEveryAnimationBackToIdle) {
  SetChip(20, 0, 50, 0, kFxChargedAction);  // spawned one frame after the use
  Battle.ChipQueue[0] = BootTables.ChipData[20];
  Battle.NextChipIndex = 0;
  AddVirus(0, 9, 0, 5, 0);
  StartAttack(0, 0);
  ASSERT_NE(Viruses.Slots[0].Busy, 0);
  Navi.AnimStep = 9;
  Press(KEY_A);
  ASSERT_NE(Navi.ActionAnim, 0);
  EXPECT_EQ(Navi.AnimStep, 0);
  Battle.CustomGauge = 128;
  uint32_t key = KEY_R;
  ASSERT_EQ(StepActionFrame(key, 0), StepResult::kOpenChipSelect);
  EXPECT_EQ(Navi.ActionAnim, 0);
  EXPECT_EQ(Viruses.Slots[0].Busy, 0);
  RunFrames(1);
  EXPECT_EQ(NaviObjects(), std::vector<int32_t>{20});
}

}  // namespace
}  // namespace vyr::test
