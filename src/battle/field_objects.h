// Field objects: the obstacles and summoned things standing on panels (6 slots), their lifetime,
// damage and pushing.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"

namespace vyr {

void InitFieldObject(int32_t slot, int32_t kind, int32_t column, int32_t row, int32_t param);
void UpdateFieldObject(int32_t slot);
// `strong` lets the hit harm sturdy objects (kinds 12 and above).
void DamageFieldObject(int32_t slot, int32_t amount, bool strong);
// Ends the object: an explosion on its panel, the panel freed and a cracked one broken.
void EndFieldObject(int32_t slot);
// Pushes the object on (column, row) one panel in direction (dx, dy); true when the panel is
// free afterwards (the object moved on, or could not and ended).
bool PushFieldObject(int32_t column, int32_t row, int32_t dx, int32_t dy);
// The object standing on a panel that may be pushed away, or -1.
int32_t PushableObjectOn(int32_t column, int32_t row);

}  // namespace vyr
