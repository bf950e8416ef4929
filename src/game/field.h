// The field: the player walking an area's map, its objects, doors, event points and random
// encounters.
#pragma once

#include <cstdint>

namespace vyr {

// One frame of the field scene (GameMode 3).
void FieldStep();
// Loads field area `area`; keepPosition leaves PlayerX and PlayerY as they are.
void LoadArea(int32_t area, bool keepPosition);
// The loaded area's music number.
int32_t CurrentAreaMusic();
// The current area's map cell of object slot 0..9 becomes `code`.
void RewriteFieldObject(int32_t slot, int32_t code);
// The map scroll of the field, so screen effects can follow the player.
void FieldMapOrigin(int32_t& x, int32_t& y);

}  // namespace vyr
