// Viruses: set-up from the stats table, the per-frame update (panel effects, behaviour by kind,
// attack spawn, move animation), damage, deletion with the multi-delete count, and the reward.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

// Frames a move between panels may take before the virus stands on the new panel.
inline constexpr int32_t kMultiDeleteWindow = 3;
inline constexpr int32_t kVirusDeletionFrames = 15;

// Sets up the slot; a column of 6 or more leaves it empty. False when the slot stays empty.
bool InitVirus(int32_t slot, int32_t kind, int32_t column, int32_t row, int32_t level);
void UpdateVirus(int32_t slot);
// Moves virus `slot` one panel; 1 when done.
int32_t StepVirus(int32_t slot, int32_t dx, int32_t dy);
// 1 when the hit landed.
int32_t DamageVirus(int32_t slot, int32_t type, int32_t amount, int32_t hitElement);
void DeleteVirus(int32_t slot);
void StartAttack(int32_t slot, int32_t variant);
// The chip-entry reward of the battle's reward virus for busting level `bustingLevel`.
int32_t ChooseReward(int32_t slot, int32_t bustingLevel);

// The kind-specific decision of one frame (virus_kinds.cpp).
void RunVirusBehaviour(VirusRecord& v);
// Warps the virus to a random free panel of its side; `avoidNaviRow` and `backColumnOnly`
// restrict the choice. False (the virus stays) when no panel is free.
bool WarpVirus(VirusRecord& v, bool avoidNaviRow, bool backColumnOnly);

}  // namespace vyr
