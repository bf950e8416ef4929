// Panel rules: what hits do to a panel, leaving cracked panels, the broken, hazard and side
// timers with their blinking, the kind-8 exemptions and void panels.
#include "battle/navi.h"
#include "battle/panels.h"
#include "battle_fixture.h"

namespace vyr::test {
namespace {

using PanelTest = BattleTest;

// One row of the table. The first six numbers set up the panel and the hit, the last three are
// what the panel must hold afterwards. A row gives no starting side or timer, so those come from
// ResetBattleState: an untouched panel in columns 3 to 5 keeps side 1 and a broken timer of 0.
struct HitCase {
  const char* what;
  int32_t status, occupant, effect, side, battleKind, column;
  int32_t wantStatus, wantBrokenTimer, wantSide;
};

TEST_F(PanelTest, HitPanelFollowsItsTable) {
  // Occupancy decides what a break does: status 1 with occupant 0 goes to 0 and starts the
  // 300-frame timer, while with occupant 2 it only goes to 2 and no timer starts. For effect 8 the
  // side argument must match the side the panel has now: side 1 turns column 3 to side 0, side 0
  // leaves it at 1.
  const HitCase cases[] = {
      {"break a free panel", 1, 0, 0, 0, 0, 4, 0, 300, 1},
      {"break an occupied panel: cracked", 1, 2, 0, 0, 0, 4, 2, 0, 1},
      {"crack a cracked free panel: broken", 2, 0, 2, 0, 0, 4, 0, 300, 1},
      {"crack a normal panel", 1, 0, 2, 0, 0, 4, 2, 0, 1},
      {"hazard", 1, 0, 3, 0, 0, 4, 3, 0, 1},
      {"set a status", 1, 0, 5, 0, 0, 4, 5, 0, 1},
      {"a void panel takes nothing", -1, 0, 0, 0, 0, 4, -1, 0, 1},
      {"a broken panel is not cracked", 0, 0, 2, 0, 0, 4, 0, 0, 1},
      {"kind 8: column 4 is not broken", 1, 0, 0, 0, 8, 4, 1, 0, 1},
      {"kind 8: column 3 is", 1, 0, 0, 0, 8, 3, 0, 300, 1},
      {"take the viruses' column 3", 1, 0, 8, 1, 0, 3, 1, 0, 0},
      {"column 5 stays the viruses'", 1, 0, 8, 1, 0, 5, 1, 0, 1},
      {"kind 8: column 4 is not taken", 1, 0, 8, 1, 8, 4, 1, 0, 1},
      {"a panel on the other side is not taken", 1, 0, 8, 0, 0, 3, 1, 0, 1},
      {"a virus on it keeps it", 1, 2, 8, 1, 0, 3, 1, 0, 1},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts afresh, since most of them hit the same panel (4, 1) and BattleKind would
    // otherwise carry over.
    ResetBattleState();
    Battle.BattleKind = c.battleKind;
    PanelRecord& p = PanelAt(c.column, 1);
    p.Status = c.status;
    p.Occupant = c.occupant;
    HitPanel(p, c.effect, c.side);
    EXPECT_EQ(p.Status, c.wantStatus);
    EXPECT_EQ(p.BrokenTimer, c.wantBrokenTimer);
    EXPECT_EQ(p.Side, c.wantSide);
  }
  // The hazard effect starts a 300-frame timer.
  ResetBattleState();
  // Checked apart from the table, whose rows have no column for HazardTimer.
  HitPanel(PanelAt(0, 0), kPanelEffectHazard, 0);
  EXPECT_EQ(PanelAt(0, 0).HazardTimer, 300);
}

TEST_F(PanelTest, SteppingOffACrackedPanelBreaksItFor300FramesBlinkingInTheLast30) {
  PanelAt(1, 1).Status = kPanelCracked;
  ASSERT_EQ(TryMove(0, -1, 1), 1);
  PanelRecord& p = PanelAt(1, 1);
  ASSERT_EQ(p.Status, kPanelBroken);
  ASSERT_EQ(p.BrokenTimer, 300);
  std::vector<int32_t> shown;
  for (int32_t frame = 1; frame <= 300; ++frame) {
    UpdatePanel(p);
    shown.push_back(p.ShownStatus);
    // The 300th update is left out because it is the one that restores the panel.
    if (frame < 300) {
      EXPECT_EQ(p.Status, kPanelBroken) << "frame " << frame;
    }
  }
  EXPECT_EQ(p.Status, kPanelNormal);
  // Steady until 30 frames are left, then normal and broken in turns of two frames.
  for (size_t i = 0; i < 270; ++i) EXPECT_EQ(shown[i], kPanelBroken) << i;
  // shown[i] is taken after update i + 1, so index 270 is frame 271, with 29 frames left. Eight
  // samples cover two full turns of the blinking.
  const std::vector<int32_t> last(shown.begin() + 270, shown.begin() + 278);
  EXPECT_EQ(last, (std::vector<int32_t>{kPanelNormal, kPanelNormal, kPanelBroken, kPanelBroken,
                                        kPanelNormal, kPanelNormal, kPanelBroken, kPanelBroken}));
}

TEST_F(PanelTest, AFloatingNaviLeavesACrackedPanelCracked) {
  Navi.Floating = true;
  PanelAt(1, 1).Status = kPanelCracked;
  ASSERT_EQ(TryMove(-1, 0, 1), 1);
  EXPECT_EQ(PanelAt(1, 1).Status, kPanelCracked);
}

TEST_F(PanelTest, KindEightKeepsCrackedPanelsOfTheLastTwoColumnsWhenLeft) {
  Battle.BattleKind = 8;
  PanelAt(4, 0).Status = PanelAt(3, 0).Status = kPanelCracked;
  // Called directly, so the rule is tested on the viruses' half, where no move of the navi leads.
  LeavePanel(PanelAt(4, 0), false);
  LeavePanel(PanelAt(3, 0), false);
  EXPECT_EQ(PanelAt(4, 0).Status, kPanelCracked);
  EXPECT_EQ(PanelAt(3, 0).Status, kPanelBroken);
}

TEST_F(PanelTest, ATakenPanelReturnsAfter450FramesBlinkingInTheLast45) {
  PanelRecord& p = PanelAt(3, 0);
  HitPanel(p, kPanelEffectTakeOver, 1);
  ASSERT_EQ(p.Side, 0);
  ASSERT_EQ(p.SideTimer, 450);
  int32_t firstBlink = -1, returned = -1;
  // The bound of 460 lets a late return end the loop and fail the checks below instead of running
  // on forever.
  for (int32_t frame = 1; frame <= 460 && returned < 0; ++frame) {
    UpdatePanels();
    // Blinking changes only ShownSide; Side itself stays 0 until the panel is given back.
    if (firstBlink < 0 && p.ShownSide != p.Side) firstBlink = frame;
    if (p.Side == 1) returned = frame;
  }
  EXPECT_EQ(returned, 450);
  // The first blink may fall on frames 405 to 409. If none was seen, firstBlink is still -1 and
  // fails here.
  EXPECT_GE(firstBlink, 450 - 45);
  EXPECT_LT(firstBlink, 450 - 40);
}

TEST_F(PanelTest, ATakenPanelWaitsWhileTheNaviStandsOnIt) {
  PanelRecord& p = PanelAt(3, 1);
  HitPanel(p, kPanelEffectTakeOver, 1);
  p.Occupant = kOccupantNavi;
  // 600 updates outlast the 450 of the timer, so it has run out with the navi still on the panel.
  for (int32_t frame = 0; frame < 600; ++frame) UpdatePanel(p);
  EXPECT_EQ(p.Side, 0);
  EXPECT_EQ(p.SideTimer, kSideReturnCheck);
  p.Occupant = 0;
  // Once the panel is free, one more wait of kSideReturnCheck updates is enough to return it.
  for (int32_t frame = 0; frame < kSideReturnCheck; ++frame) UpdatePanel(p);
  EXPECT_EQ(p.Side, 1);
}

TEST_F(PanelTest, AVoidPanelCannotBeStoodOnOrBrokenAndIsDrawnWithoutStatus) {
  PanelRecord& p = PanelAt(1, 0);
  p.Status = p.ShownStatus = kPanelVoid;
  EXPECT_EQ(TryMove(0, -1, 2), 0);
  HitPanel(p, kPanelEffectBreak, 0);
  HitPanel(p, kPanelEffectCrack, 0);
  EXPECT_EQ(p.Status, kPanelVoid);
  // A floating navi may stand on a broken panel, never on a void one.
  Navi.Floating = true;
  EXPECT_EQ(TryMove(0, -1, 2), 0);
  PanelAt(0, 1).Status = kPanelBroken;
  // The refused moves left the navi at (1, 1), so this step leads to the broken panel at (0, 1).
  EXPECT_EQ(TryMove(-1, 0, 2), 1);
}

TEST_F(PanelTest, AHazardPanelBurnsTheNaviOnceAndTurnsNormal) {
  PanelAt(1, 1).Status = kPanelHazard;
  RunFrames(1);
  EXPECT_EQ(Navi.HP, 950);
  EXPECT_EQ(PanelAt(1, 1).Status, kPanelNormal);
}

}  // namespace
}  // namespace vyr::test
