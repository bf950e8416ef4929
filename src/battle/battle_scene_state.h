// The records of the battle scene and the chip selection screen: results, deletion and series
// words, the series totals kept for rankings, and the chip selection's cursor, picks and
// dialogs. The engine's records (battle_state.h) hold the battle itself.
#pragma once

#include <array>
#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

// Slot states of the hand.
enum SlotState : int32_t {
  kSlotUnavailable = 0,  // picked or empty
  kSlotSelectable = 1,
  kSlotShown = 2,  // shown, but it does not fit the picks
};

// Where the chip selection's cursor stands.
enum CursorRegion : int32_t {
  kCursorGrid = 0,
  kCursorUpperButton = 1,  // confirm
  kCursorLowerButton = 2,  // discard, or redraw
};

// Escape dialog states.
enum EscapeStates : int32_t {
  kEscapeNone = 0,
  kEscapeAsking = 1,
  kEscapeTrying = 2,
  kEscapeDone = 3,
  kEscapeFailed = 4,
};

inline constexpr int32_t kStarCode = 100;  // the code that matches any code
inline constexpr int32_t kWaitAfterVictoryMs = 1800;
inline constexpr int32_t kMaxMoney = 9999999;

// The battle scene's own words; the engine's set-up does not touch them.
struct BattleSceneRecord {
  int32_t ResultsStep = 0;  // 0 none, 1 time and level, 2 chip, 3 money, 4 second currency
  int32_t BustingLevel = 0;
  int64_t VictoryTimeMs = 0;
  int32_t GameOverShown = 0;
  int32_t BattleFinished = 0;
  int32_t SeriesStartHp = 0;  // the HP the navi had when the series began
  bool RandomBattle = false;  // the field's random encounter (HP goes back on escape)
  bool RestoreHp = false;     // a scripted battle that gives the HP back afterwards
  int32_t SavedHp = 0;
};
extern BattleSceneRecord BattleScn;

// The chip selection screen.
struct ChipSelectRecord {
  std::array<int32_t, kHandSlots> SlotStates{};
  std::array<int32_t, kHandSlots> Origins{};  // folder position of each slot, -1 empty
  std::array<int32_t, kQueueChips> SelectedSlots{};
  int32_t SelectedCount = 0;
  int32_t CursorRegion = kCursorGrid, CursorSlot = 0;
  int32_t ScreenAnim = 0;  // -3..-1 opening, 0 input, 15..1 closing
  int32_t CommonChip = 0, CommonCode = 0;
  int32_t EscapeState = kEscapeNone;
  int32_t AdvanceStart = 0, AdvanceLength = -1, AdvanceChip = -1, AdvanceAnim = 0;
  // The picks of the last confirmed turn, chip numbers in pick order, for the advance display.
  std::array<int32_t, kQueueChips> ConfirmedChips{};
  int32_t ConfirmedCount = 0;
  int32_t HelpMessage = -1;  // message shown in the help box, -1 none
  uint32_t HelpSource = 3;
};
extern ChipSelectRecord ChipSelect;

// Clears the three records.
void ResetBattleSceneState();

}  // namespace vyr
