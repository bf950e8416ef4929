// The results window after a won battle: delete time and busting level, then the chip, the
// money and the second currency won, and the rewards going into the game state.
#include <algorithm>
#include <string>

#include "battle/battle_paint.h"
#include "battle/battle_scene.h"
#include "battle/battle_scene_paint.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "resources/game_state.h"
#include "resources/pack_rules.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

namespace {

constexpr int32_t kCurrencyFrame = 42;
constexpr int32_t kPressArrowFrame = 114;
constexpr int32_t kHighLevelFrame = 116;
// Winning one of these encounters closes the window on the first key, with no reward steps and
// nothing handed out.
constexpr int32_t kNoRewardEncounters[] = {340, 344};

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

// Each raised box is three fills whose order matters. For the first row, dark covers 15..178 by
// 22..39, light then covers 13..176 by 20..37, and mid covers 15..174 by 21..36. What stays
// visible is a light rim with a dark shadow to the right and below.
void PaintBackground() {
  const uint32_t dark = Rgb(96, 112, 192), mid = Rgb(120, 152, 216), light = Rgb(240, 240, 240);
  Fill(dark, 0, 0, 240, 240);
  DrawFrame(kResultsSheet, 84, 0, 0, false);
  DrawFrame(kResultsSheet, 85, 187, 0, false);
  Fill(Rgb(200, 224, 248), 6, 3, 181, 120);
  Fill(dark, 6, 3, 178, 13);
  Fill(mid, 6, 16, 178, 107);
  DrawFrame(kResultsSheet, 118, 15, 6, false);
  for (const int32_t y : {22, 46}) Fill(dark, 15, y, 164, 18);
  for (const int32_t y : {20, 44}) Fill(light, 13, y, 164, 18);
  for (const int32_t y : {21, 45}) Fill(mid, 15, y, 160, 16);
  DrawFrame(kResultsSheet, 119, 127, 24, false);
  DrawFrame(kResultsSheet, 119, 151, 24, false);
  Fill(dark, 10, 67, 171, 53);
  Fill(light, 11, 68, 169, 51);
  Fill(mid, 13, 69, 165, 49);
  DrawFrame(kResultsSheet, 110, 20, 72, false);
  // The two overlapping fills, one wider and one taller by two pixels, leave the corner pixels
  // out, so the box looks rounded.
  Fill(Rgb(51, 61, 108), 42, 85, 111, 16);
  Fill(Rgb(51, 61, 108), 41, 86, 113, 14);
  Fill(dark, 42, 86, 111, 14);
}

void PaintChipReward() {
  const int32_t entry = Battle.RewardEntry;
  if (entry <= 0 || entry >= kChipEntryTableSize) return;
  // The table word packs two numbers: bits 8 to 15 index ChipData and the low byte is the chip
  // code. 0x0503, for example, is chip record 5 with code 3.
  const int32_t word = Chips.ChipEntryTable[size_t(entry)];
  const ChipDataRecord& chip = BootTables.ChipData[size_t(word >> 8 & 0xFF)];
  ScreenGraphics.colour() = kWhite;
  DrawStringBottom(chip.Name + " " + ChipCodeLetter(word & 0xFF), 68, 163);
  DrawFrame(kResultsSheet, 112, 47, 165, false);
  DrawFrame(kResultsSheet, 113, 126, 165, false);
  DrawFrame(kChipIconSheet, chip.Number, 47, 149, false);
  if (chip.Attack > 0 && chip.Class <= 3 && chip.Number != 131) {
    DrawNumber(chip.Attack, 91, 166, 32, 0, 0);
  }
  DrawFrame(kResultsSheet, 25 + chip.Element, 178, 165, false);
}

// ResultsStep has to return to 0, because BattleScene keeps choosing the results phase while it is
// above 0.
void FinishResults(bool rewards) {
  if (rewards) GiveBattleRewards();
  BattleScn.ResultsStep = 0;
  ReturnFromBattle(true);
}

}  // namespace

void GiveBattleRewards() {
  if (Battle.RewardEntry != 0) GiveChip(Battle.RewardEntry, false);
  // The sum is made in 64 bits and capped before narrowing, so a large total stops at kMaxMoney
  // instead of overflowing.
  Player.Varnos =
      int32_t(std::min<int64_t>(kMaxMoney, int64_t(Player.Varnos) + Battle.RewardVarnos));
  Player.Skorlets =
      int32_t(std::min<int64_t>(kMaxMoney, int64_t(Player.Skorlets) + Battle.RewardSkorlets));
}

void PaintResults() {
  PaintBackground();
  ScreenGraphics.colour() = kWhite;
  DrawStringBottom("Delete Time", 41, 99);
  DrawStringBottom("Busting LV.", 41, 123);
  // EndingBanner has already scaled the time to 300 units per second. With t = 4020 the three
  // numbers are 0 minutes, 13 seconds and 40 hundredths.
  const int32_t t = Battle.DeleteTime;
  DrawNumber(t / 18000 % 100, 135, 87, 16, 3, 0);
  DrawNumber(t / 300 % 60, 159, 87, 16, 3, 0);
  DrawNumber(t / 3 % 100, 183, 87, 16, 3, 0);
  if (BattleScn.BustingLevel < 11) {
    DrawNumber(BattleScn.BustingLevel, 180, 111, 16, 0, 0);
  } else {
    DrawFrame(kResultsSheet, kHighLevelFrame, 180, 111, false);
  }
  // Alternates between 0 and 1 every three frames: counters 0 to 2 give 0, 3 to 5 give 1, and 6
  // starts over.
  const int32_t bounce = Frame.FrameCounter / 3 - (Frame.FrameCounter / 6) * 2;
  DrawFrame(kResultsSheet, kPressArrowFrame, 116, 181 + bounce, false);
  switch (BattleScn.ResultsStep) {
    case 2:
      PaintChipReward();
      break;
    case 3:
      DrawNumber(Battle.RewardVarnos, 132, 151, 36, 0, 0);
      DrawFrame(kResultsSheet, kCurrencyFrame, 169, 153, false);
      break;
    case 4:
      ScreenGraphics.colour() = kWhite;
      DrawStringBottom("Skorlets", 68, 163);
      DrawNumber(Battle.RewardSkorlets, 141, 151, 36, 0, 0);
      break;
    default:
      break;
  }
}

// Painting comes before the key is handled, so a key press shows its new step on the next frame.
// Rewards are given only when the last step is left, not when they are displayed.
void ResultsFrame() {
  PaintResults();
  uint32_t& key = Input.KeyEvent;
  if (key == 0) return;
  key = 0;
  switch (BattleScn.ResultsStep) {
    case 1: {
      const bool none = std::find(std::begin(kNoRewardEncounters), std::end(kNoRewardEncounters),
                                  Battle.EncounterNumber) != std::end(kNoRewardEncounters);
      // These encounters end after the time and level: the battle goes back to the scene it
      // came from without giving anything.
      if (none) return FinishResults(false);
      // Without a chip the window skips step 2, but the Varnos step is shown even when the amount
      // is 0.
      BattleScn.ResultsStep = Battle.RewardEntry != 0 ? 2 : 3;
      return;
    }
    case 2:
      BattleScn.ResultsStep = 3;
      return;
    case 3:
      // The Skorlets step appears only for a positive amount; otherwise this key press already
      // ends the window.
      if (Battle.RewardSkorlets > 0) {
        BattleScn.ResultsStep = 4;
        return;
      }
      return FinishResults(true);
    default:
      return FinishResults(true);
  }
}

}  // namespace vyr
