// The rules of the chip pack and the item bag, kept beside the chip and item records so that
// every scene that gives, takes or names a chip (scripts, shop, trader, battle rewards, the
// terminal menu) follows the same ones.
#pragma once

#include <cstdint>
#include <string>

namespace vyr {

inline constexpr int32_t kMaxItemCount = 99;  // an item's owned count stops here

// Gives or takes one copy of chip-code entry `entry` (false when out of range). Copies stay
// within 0..255 and the pack list is rebuilt.
bool GiveChip(int32_t entry, bool remove);
// Gives or takes one of item-table entry `entry` (false when out of range). Counts stop at
// kMaxItemCount; a count already past it (an old save) is not lowered by a gift.
bool GiveItem(int32_t entry, bool remove);
// The library's record of chip number `chip` having been put in a folder or formed by a
// program advance. Chips 0 and 1 and chips already seen change nothing. A category that
// reaches its size is marked complete in the header once, and the header is written out.
void MarkSeen(int32_t chip);

// The letter shown for a chip code: A..Z for 1..26, "*" for 100, the character code + 64
// gives when that is printable, else "?".
std::string ChipCodeLetter(int32_t code);
// The name and code letter of a chip-code entry, as the received-chip notice shows it.
std::string ChipNameAndCode(int32_t entry);

}  // namespace vyr
