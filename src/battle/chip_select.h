// The chip selection screen between battle turns: drawing the hand from the folder, the picks
// and what still fits them, the program advances, the chip queue of the turn, the discard and
// redraw buttons and the escape dialog.
#pragma once

#include <cstdint>

#include "resources/game_state.h"

namespace vyr {

// The folder the battle draws from (the one FolderIndex selects).
FolderRecord& BattleFolder();
// Fills the empty slots among the first `count` hand slots from `folder`, then resets the
// screen state (no picks, cursor on the first slot, the window about to slide in).
void DrawHand(FolderRecord& folder, int32_t count);
// CommonChip and CommonCode from the picks, in pick order.
void EvaluatePicks();
// The state an unpicked slot holding chip-code entry `entry` gets with the current picks.
int32_t SlotSelectability(int32_t entry);
// Appends hand slot `slot` to the picks when it is selectable and fewer than five are picked;
// false (nothing changed) otherwise.
bool PickSlot(int32_t slot);
// The program advance the picks (chip numbers and codes, in pick order) form: the first record
// matching from the earliest start. False when none does.
struct AdvanceMatch {
  int32_t Start = 0, Length = -1, Chip = -1;
};
bool FindProgramAdvance(const int32_t* chips, const int32_t* codes, int32_t count,
                        AdvanceMatch& match);
// The picks become the turn's chip queue, with a program advance found.
void ConfirmChips();
// The upper button: ConfirmChips, then the hand closes up and the screen closes.
void PressUpperButton();
// The lower button: with the redraw available and nothing picked, the hand is drawn again;
// otherwise the picks are thrown away for a bigger hand next turn.
void PressLowerButton();
// True when running away succeeds for the draw r (0..99): r < maximum HP x 30 / (1 + the HP of
// the live viruses).
bool EscapeSucceeds(int32_t r);

// One frame of the chip selection (GameMode 2).
void ChipSelectStep();

}  // namespace vyr
