// The chip selection's rules: drawing the hand with the regular chip, what still fits the picks
// ("*" chips included), program advances in record order, the queue, the discard and redraw
// buttons, and the escape roll.
#include <gtest/gtest.h>

#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "battle/chip_select.h"
#include "battle_fixture.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/random.h"

namespace vyr {
namespace {

// Chip-code entries of the fixture: entry = chip-number x 4 + a code index, all made here.
constexpr int32_t kA = 1, kB = 2, kC = 3, kStar = kStarCode;

class ChipSelectTest : public test::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ResetBattleSceneState();
    next_ = 1;
  }
  void TearDown() override {
    ResetBattleSceneState();
    BattleTest::TearDown();
  }
  // A new chip-code entry for chip `chip` with code `code`.
  int32_t Entry(int32_t chip, int32_t code) {
    Chips.ChipEntryTable[size_t(next_)] = chip << 8 | code;
    test::SetChip(chip, 0, 10 * chip, 0, test::kFxBusterAction);
    return next_++;
  }
  // Puts the entries in hand slots 0.. as if drawn, every one selectable.
  void Deal(std::initializer_list<int32_t> entries) {
    Battle.Hand.fill(-1);
    int32_t i = 0;
    for (int32_t e : entries) {
      Battle.Hand[size_t(i)] = e;
      ChipSelect.Origins[size_t(i)] = i;
      ChipSelect.SlotStates[size_t(i)] = kSlotSelectable;
      ++i;
    }
    Battle.HandSize = i;
    ChipSelect.SelectedCount = 0;
  }
  std::vector<int32_t> States(int32_t n) {
    return {ChipSelect.SlotStates.begin(), ChipSelect.SlotStates.begin() + n};
  }
  int32_t next_ = 1;
};

TEST_F(ChipSelectTest, WhatFitsTheFirstPickWhenItIsAStarAndAfterAMixedPick) {
  const int32_t star5 = Entry(5, kStar), b6 = Entry(6, kB), a5 = Entry(5, kA), c7 = Entry(7, kC),
                star8 = Entry(8, kStar), b9 = Entry(9, kB);
  Deal({star5, b6, a5, c7, star8, b9});
  // One "*" picked: every other chip fits.
  ASSERT_TRUE(PickSlot(0));
  EXPECT_EQ(ChipSelect.CommonChip, 5);
  EXPECT_EQ(ChipSelect.CommonCode, 0);
  EXPECT_EQ(States(6), (std::vector<int32_t>{0, 1, 1, 1, 1, 1}));
  // Then a code-B chip of another kind: the kinds differ, so only code B and "*" chips remain
  // (the first pick's kind with code A would make the picks share neither).
  ASSERT_TRUE(PickSlot(1));
  EXPECT_EQ(ChipSelect.CommonChip, -1);
  EXPECT_EQ(ChipSelect.CommonCode, kB);
  EXPECT_EQ(States(6), (std::vector<int32_t>{0, 0, 2, 2, 1, 1}));
  // A slot that does not fit cannot be picked.
  EXPECT_FALSE(PickSlot(3));
  EXPECT_EQ(ChipSelect.SelectedCount, 2);
}

TEST_F(ChipSelectTest, OnlySameChipOrSameCodeFitsAndSixPicksAreRefused) {
  const int32_t a1 = Entry(1, kA), a2 = Entry(2, kA), b1 = Entry(1, kB), b3 = Entry(3, kB);
  const int32_t a3 = Entry(3, kA), a4 = Entry(4, kA), a5 = Entry(5, kA), a6 = Entry(6, kA);
  Deal({a1, a2, b1, b3, a3, a4, a5, a6});
  ASSERT_TRUE(PickSlot(0));
  EXPECT_EQ(States(4), (std::vector<int32_t>{0, 1, 1, 2}));  // same code, same chip, neither
  for (int32_t slot : {1, 4, 5, 6}) ASSERT_TRUE(PickSlot(slot));
  EXPECT_FALSE(PickSlot(7));  // five already picked
  EXPECT_EQ(ChipSelect.SelectedCount, 5);
}

TEST_F(ChipSelectTest, ProgramAdvancesFormOnlyInRecordOrderWithOneStarAtMost) {
  // Record 0: chips 20, 21, 22 with codes A, A, any, giving chip 40.
  GameTables.ProgramAdvanceTable[0] = {20, 21, 22, 0, kA, kA, 0, 0, 40};
  const int32_t chips[] = {20, 21, 22}, wrong[] = {21, 20, 22};
  const int32_t codes[] = {kA, kA, kC};
  AdvanceMatch m;
  EXPECT_TRUE(FindProgramAdvance(chips, codes, 3, m));
  EXPECT_EQ(m.Start, 0);
  EXPECT_EQ(m.Length, 3);
  EXPECT_EQ(m.Chip, 40);
  EXPECT_FALSE(FindProgramAdvance(wrong, codes, 3, m));
  EXPECT_EQ(m.Chip, -1);
  // A "*" may stand in for one required code, not two.
  const int32_t oneStar[] = {kStar, kA, kB}, twoStars[] = {kStar, kStar, kB};
  EXPECT_TRUE(FindProgramAdvance(chips, oneStar, 3, m));
  EXPECT_FALSE(FindProgramAdvance(chips, twoStars, 3, m));
  // A later start is found when the first chips are not part of it.
  const int32_t later[] = {7, 20, 21, 22}, laterCodes[] = {kB, kA, kA, kA};
  EXPECT_TRUE(FindProgramAdvance(later, laterCodes, 4, m));
  EXPECT_EQ(m.Start, 1);
  // Two chips never form an advance.
  EXPECT_FALSE(FindProgramAdvance(chips, codes, 2, m));
}

TEST_F(ChipSelectTest, ConfirmedPicksBecomeTheQueueWithTheAdvanceInPlace) {
  GameTables.ProgramAdvanceTable[3] = {20, 21, 22, 0, kA, kA, kA, 0, 40};
  test::SetChip(40, 1, 150, 0, test::kFxBusterAction);
  BootTables.ChipData[40].Name = "Advance";
  const int32_t e7 = Entry(7, kA), e20 = Entry(20, kA), e21 = Entry(21, kA), e22 = Entry(22, kA);
  Deal({e20, e7, e21, e22});
  for (int32_t slot : {1, 0, 2, 3}) ASSERT_TRUE(PickSlot(slot));  // 7, then the advance
  PressUpperButton();
  EXPECT_EQ(ChipSelect.AdvanceChip, 40);
  EXPECT_EQ(ChipSelect.AdvanceStart, 1);
  EXPECT_EQ(ChipSelect.AdvanceAnim, 1);
  // Chip 7 on top (used first), the advance below it.
  EXPECT_EQ(Battle.NextChipIndex, 1);
  EXPECT_EQ(Battle.ChipQueue[1].Number, 7);
  EXPECT_EQ(Battle.ChipQueue[0].Number, 40);
  EXPECT_NE(Chips.LibrarySeen[40], 0);  // the library has seen the advance
  EXPECT_EQ(Battle.Hand[0], -1);        // the hand is empty again
  EXPECT_EQ(ChipSelect.ScreenAnim, 15);

  // The same chips picked out of order: three chips, no advance.
  ResetBattleSceneState();
  Deal({e21, e20, e22});
  for (int32_t slot : {0, 1, 2}) ASSERT_TRUE(PickSlot(slot));
  PressUpperButton();
  EXPECT_EQ(ChipSelect.AdvanceChip, -1);
  EXPECT_EQ(Battle.NextChipIndex, 2);
  EXPECT_EQ(Battle.ChipQueue[2].Number, 21);
  EXPECT_EQ(Battle.ChipQueue[0].Number, 22);
}

TEST_F(ChipSelectTest, DiscardingTwoPicksRaisesTheHandSizeByTwoAndStartsTheTurnEmpty) {
  const int32_t a = Entry(1, kA), b = Entry(1, kB), c = Entry(2, kA), d = Entry(3, kC);
  Deal({a, b, c, d, Entry(4, kC)});
  Battle.NextChipIndex = 2;
  ASSERT_TRUE(PickSlot(0));
  ASSERT_TRUE(PickSlot(1));
  PressLowerButton();
  EXPECT_EQ(Battle.HandSize, 7);
  EXPECT_EQ(Battle.NextChipIndex, -1);
  // The three left move down, in order.
  EXPECT_EQ(Battle.Hand[0], c);
  EXPECT_EQ(Battle.Hand[1], d);
  EXPECT_EQ(Battle.Hand[3], -1);
  EXPECT_EQ(ChipSelect.ScreenAnim, 15);
  // Never past ten.
  Battle.HandSize = 9;
  Deal({a, b, c, d, Entry(5, kC), Entry(6, kC), Entry(7, kC), Entry(8, kC), Entry(9, kC)});
  ASSERT_TRUE(PickSlot(0));
  ASSERT_TRUE(PickSlot(1));
  PressLowerButton();
  EXPECT_EQ(Battle.HandSize, 10);
}

TEST_F(ChipSelectTest, TheRegularChipIsDealtIntoSlotZeroOfTheFirstHandOnly) {
  FolderRecord& folder = BattleFolder();
  for (int32_t p = 0; p < kFolderSize; ++p) folder.Entries[size_t(p)] = Entry(10 + p % 5, kA);
  folder.Undrawn = kFolderSize;
  folder.RegularFlag = 1;
  folder.RegularPlace = 17;
  Battle.RegularChipPending = 1;
  Battle.Hand.fill(-1);
  SeedRandom(3);
  DrawHand(folder, 5);
  EXPECT_EQ(ChipSelect.Origins[0], 17);
  EXPECT_EQ(Battle.Hand[0], folder.Entries[17]);
  EXPECT_EQ(Battle.RegularChipPending, 0);
  EXPECT_EQ(folder.Undrawn, 25);
  EXPECT_EQ(ChipSelect.ScreenAnim, -3);
  // The next hand draws at random; the regular chip's place is already drawn.
  for (int32_t i = 0; i < 5; ++i) Battle.Hand[size_t(i)] = -1;
  for (int32_t hand = 0; hand < 5; ++hand) {
    DrawHand(folder, 5);
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_NE(ChipSelect.Origins[size_t(i)], 17);
      Battle.Hand[size_t(i)] = -1;
    }
  }
  EXPECT_EQ(folder.Undrawn, 0);
  // An empty folder fills nothing and puts the cursor on the upper button.
  DrawHand(folder, 5);
  EXPECT_EQ(Battle.HandSize, 0);
  EXPECT_EQ(ChipSelect.CursorRegion, kCursorUpperButton);
}

TEST_F(ChipSelectTest, TheRedrawIsOfferedOnceAndPutsTheHandBackFirst) {
  FolderRecord& folder = BattleFolder();
  for (int32_t p = 0; p < kFolderSize; ++p) folder.Entries[size_t(p)] = Entry(10 + p % 7, kA);
  folder.Undrawn = kFolderSize;
  Battle.Hand.fill(-1);
  Battle.RedrawAvailable = 1;
  DrawHand(folder, 5);
  const auto first = ChipSelect.Origins;
  PressLowerButton();  // nothing picked: the redraw
  EXPECT_EQ(Battle.RedrawAvailable, 0);
  EXPECT_EQ(folder.Undrawn, 25);  // five back, five drawn
  EXPECT_EQ(ChipSelect.ScreenAnim, 0);
  EXPECT_EQ(ChipSelect.CursorRegion, kCursorUpperButton);
  EXPECT_NE(ChipSelect.Origins, first);
  // The second press is the discard: the turn starts.
  PressLowerButton();
  EXPECT_EQ(ChipSelect.ScreenAnim, 15);
  EXPECT_EQ(folder.Undrawn, 25);
}

TEST_F(ChipSelectTest, TheEscapeRollAgainstTheVirusesHp) {
  Navi.MaxHP = 100;
  for (int32_t s = 0; s < 3; ++s) AddVirus(s, 0, 0, 3 + s, 1);
  for (VirusRecord& v : Viruses.Slots) v.HP = 100;
  // 3000 / 301 = 9: nine draws in a hundred get away.
  EXPECT_TRUE(EscapeSucceeds(8));
  EXPECT_FALSE(EscapeSucceeds(9));
  // One virus left with 20 HP: 3000 / 21 = 142, every draw gets away.
  Viruses.Slots[0].HP = 20;
  Viruses.Slots[1].Alive = Viruses.Slots[2].Alive = 0;
  EXPECT_TRUE(EscapeSucceeds(99));
}

}  // namespace
}  // namespace vyr
