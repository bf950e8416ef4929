// The chip pack and item bag rules.
#include "resources/pack_rules.h"

#include <algorithm>

#include "resources/game_state.h"
#include "resources/skill_effects.h"

namespace vyr {
namespace {

// Adds or takes one from the count in bits 16..23 of a chip-code or item-table word. A gift
// stops at `limit` but never lowers a count already past it.
void StepCount(int32_t& word, bool remove, int32_t limit) {
  int32_t count = word >> 16 & 0xFF;
  if (remove) {
    count = std::max(count - 1, 0);
  } else if (count < limit) {
    count += 1;
  }
  word = (word & ~0xFF0000) | count << 16;
}

}  // namespace

bool GiveChip(int32_t entry, bool remove) {
  if (entry < 0 || entry >= kChipEntryCount) return false;
  StepCount(Chips.ChipEntryTable[size_t(entry)], remove, 255);
  RebuildPackList();
  return true;
}

bool GiveItem(int32_t entry, bool remove) {
  if (entry < 0 || entry >= kItemCount) return false;
  StepCount(Items.ItemTable[size_t(entry)], remove, kMaxItemCount);
  RebuildOwnedItems();
  return true;
}

std::string ChipCodeLetter(int32_t code) {
  if (code == 100) return "*";
  // Codes 1..26 are the letters A..Z; any other code shows the character 64 places on, as
  // long as that is a printable one.
  const int32_t character = code + 64;
  if (character >= 0x20 && character <= 0x7E) return std::string(1, char(character));
  return "?";
}

std::string ChipNameAndCode(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryCount) return std::string();
  const int32_t code = Chips.ChipEntryTable[size_t(entry)] & 0xFF;
  return BootTables.ChipData[size_t(ChipNumberOfEntry(entry))].Name + " " + ChipCodeLetter(code);
}

}  // namespace vyr
