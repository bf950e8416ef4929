// The rules of the chip pack and the item bag, kept beside the chip and item records so that
// every scene that gives, takes or names a chip (scripts, shop, trader, battle rewards, the
// terminal menu) follows the same ones.
#pragma once

#include <cstdint>
#include <string>

namespace vyr {

// Gives or takes one copy of chip-code entry `entry` (false when out of range). Copies stay
// within 0..255 and the pack list is rebuilt.
bool GiveChip(int32_t entry, bool remove);
// Gives or takes one of item-table entry `entry` (false when out of range), within 0..255.
bool GiveItem(int32_t entry, bool remove);
// The name and code letter of a chip-code entry, as the received-chip notice shows it.
std::string ChipNameAndCode(int32_t entry);

}  // namespace vyr
