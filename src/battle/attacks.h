// The 30-slot attack-object pool: spawning by owner, the per-frame update with its common tail,
// hits on panels (HitAt), the effect codes (ApplyEffect) and removal with its unlinking.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

// Attack and effect kinds the engine spawns by number.
inline constexpr int32_t kChipBuster = 0;
inline constexpr int32_t kChipChargedBuster = 1;
inline constexpr int32_t kEffectExplosion = 4;
inline constexpr int32_t kEffectHit = 5;
inline constexpr int32_t kEffectFireHit = 8;
inline constexpr int32_t kAttackImpact = 33;
inline constexpr int32_t kEffectWeakness = 39;
inline constexpr int32_t kGuardAnswer = 52;
inline constexpr int32_t kChargeGlow = 57;
inline constexpr int32_t kChargeGlowFull = 58;
inline constexpr int32_t kEffectMove = 59;
inline constexpr int32_t kEffectConveyorLeft = 85;
inline constexpr int32_t kEffectConveyorRight = 86;
inline constexpr int32_t kEffectParalysis = 88;
inline constexpr int32_t kGuardAnswerWide = 89;
inline constexpr int32_t kChipBarrier = 113;
inline constexpr int32_t kVirusAttachedObject = 161;
inline constexpr int32_t kFollowUpObject = 169;
// Frames an effect object (owner 2 or 3) lives when its pattern names no lifetime.
inline constexpr int32_t kEffectFrames = 8;

// The slot a new object goes to: the first free one, or slot 29 when all are in use.
int32_t FreeAttackSlot();
// Spawns into `slot`; 1 on success, -1 (nothing spawned) off the grid. `value` is the
// direction/extra word of the caller (the side for virus attacks).
int32_t SpawnAttack(int32_t slot, int32_t kind, int32_t column, int32_t row, int32_t value,
                    int32_t owner);
// Spawns into the first free slot; the slot, or -1.
int32_t SpawnAttackAnywhere(int32_t kind, int32_t column, int32_t row, int32_t value,
                            int32_t owner);
// The per-frame update; in paused mode (normalMode false) only objects with a pause length run.
void UpdateAttack(int32_t slot, bool normalMode);
// Applies the object's hit to one panel; true when it hit an actor (navi, virus, field object).
bool HitAt(int32_t slot, int32_t column, int32_t row);
void ApplyEffect(int32_t slot, int32_t column, int32_t row);
void RemoveAttack(int32_t slot);
// The navi's attack power multiplier for chip 0 in Buster MAX mode.
inline constexpr int32_t kBusterMaxFactor = 100;

}  // namespace vyr
