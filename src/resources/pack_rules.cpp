// The chip pack and item bag rules.
#include "resources/pack_rules.h"

#include <algorithm>

#include "resources/game_state.h"
#include "resources/skill_effects.h"

namespace vyr {
namespace {

// Adds or takes one from the count in bits 16..23 of a chip-code or item-table word.
void StepCount(int32_t& word, bool remove) {
  int32_t count = word >> 16 & 0xFF;
  count = remove ? std::max(count - 1, 0) : std::min(count + 1, 255);
  word = (word & ~0xFF0000) | count << 16;
}

}  // namespace

bool GiveChip(int32_t entry, bool remove) {
  if (entry < 0 || entry >= kChipEntryCount) return false;
  StepCount(Chips.ChipEntryTable[size_t(entry)], remove);
  RebuildPackList();
  return true;
}

bool GiveItem(int32_t entry, bool remove) {
  if (entry < 0 || entry >= kItemCount) return false;
  StepCount(Items.ItemTable[size_t(entry)], remove);
  RebuildOwnedItems();
  return true;
}

std::string ChipNameAndCode(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryCount) return std::string();
  int32_t code = Chips.ChipEntryTable[size_t(entry)] & 0xFF;
  std::string letter = code == 100               ? "*"
                       : code >= 1 && code <= 26 ? std::string(1, char(code + 64))
                                                 : "?";
  return BootTables.ChipData[size_t(ChipNumberOfEntry(entry))].Name + " " + letter;
}

}  // namespace vyr
