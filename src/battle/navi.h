// The navi in battle: the buster and its charge, chip use with the attack-plus grouping, the
// per-frame update (panel effects, moving and sliding, pending attacks) and taking damage.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

// Frames after a used action before the navi is idle again, beyond the attack's spawn delay.
inline constexpr int32_t kActionTailFrames = 4;
inline constexpr int32_t kHitReactionAnim = 1;

// Frames B must be held for the charged shot: 42 - 5 x charge level.
int32_t ChargeTime();
// The charged shot's chip for the navi's element.
int32_t ChargedShotChip(int32_t element);

// The buster part of an action frame: charge while B is held, shoot on release.
void BusterStep(bool bHeld);
// Uses the queue record at NextChipIndex (the buster uses the sixth record).
void UseChip(int32_t variant);
// Recomputes which queue records the next use consumes and their attack-plus bonus.
void ComputeChipGrouping();
void UpdateNavi();
// Mode 0 tests and spawns the leaving effect, 1 performs the move, 2 only tests.
int32_t TryMove(int32_t dx, int32_t dy, int32_t mode);
// True when the hit landed. Types: 0 drain, 1 hit with invincibility, 2 with reaction,
// 3 paralysing.
bool DamageNavi(int32_t type, int32_t amount, int32_t hitElement);
void StartChargeEffect(bool full);
void RemoveChargeEffect();
// Requests a move as the direction keys do: 1 left, 2 up, 3 right, 4 down (only when idle).
void RequestNaviMove(int32_t direction);

}  // namespace vyr
