// The pack list: the chip entries that have copies in the pack. Rows keep the order the player
// gave them (the editor can swap two rows); an entry whose last copy left drops out, and a
// newly owned entry joins at the end, so a reward never reshuffles what the player arranged.
#include "resources/pack_list.h"

#include <algorithm>

#include "resources/game_state.h"
#include "resources/pack_rules.h"

namespace vyr {

int32_t PackCopies(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryCount) return 0;
  return Chips.ChipEntryTable[size_t(entry)] >> 16 & 0xFF;
}

void RebuildPackList() {
  std::array<bool, kChipEntryTableSize> listed{};
  std::array<int32_t, kChipEntryTableSize> rows{};
  int32_t count = 0;
  // A saved length past the table (a damaged save) reads only the table.
  const int32_t kept = std::clamp(Chips.PackListLength, 0, kChipEntryTableSize);
  for (int32_t i = 0; i < kept; ++i) {
    const int32_t entry = Chips.PackList[size_t(i)];
    // Entry 0 is the empty place of a folder, never a chip of the pack.
    if (entry <= 0 || entry >= kChipEntryCount || listed[size_t(entry)]) continue;
    if (PackCopies(entry) == 0) continue;
    listed[size_t(entry)] = true;
    rows[size_t(count++)] = entry;
  }
  for (int32_t entry = 1; entry < kChipEntryCount; ++entry) {
    if (listed[size_t(entry)] || PackCopies(entry) == 0) continue;
    rows[size_t(count++)] = entry;
  }
  Chips.PackList = rows;
  Chips.PackListLength = count;
}

bool AddToPack(int32_t entry) {
  if (entry <= 0) return false;
  return GiveChip(entry, false);
}

}  // namespace vyr
