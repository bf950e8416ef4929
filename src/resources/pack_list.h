// The chip pack as the terminal menu lists it, and the one way chips enter it.
#pragma once

#include <cstdint>

namespace vyr {

// One more copy of chip-code entry `entry` in the pack (a reward, a purchase, a chip taken
// out of a folder). False when the entry is outside the table.
bool AddToPack(int32_t entry);

// Copies of `entry` in the pack (bits 16..23 of its word); 0 outside the table.
int32_t PackCopies(int32_t entry);

}  // namespace vyr
