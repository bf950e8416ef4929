// The chip pack and item bag rules.
#include "resources/pack_rules.h"

#include <algorithm>
#include <array>

#include "resources/game_state.h"
#include "resources/scratchpad.h"
#include "resources/scratchpad_layout.h"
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

// The library's categories by chip number (mega and giga chips start where the folder rules
// say), and how many chips complete each.
constexpr int32_t kFirstAdvanceChip = 181;
constexpr std::array<int32_t, 4> kLibraryCategorySizes = {123, 52, 4, 28};

int32_t LibraryCategory(int32_t chip) {
  if (chip < kFirstMegaChip) return 0;
  if (chip < kFirstGigaChip) return 1;
  if (chip < kFirstAdvanceChip) return 2;
  return 3;
}

}  // namespace

void MarkSeen(int32_t chip) {
  if (chip <= 1 || chip >= kChipNumberCount) return;
  int32_t& seen = Chips.LibrarySeen[size_t(chip)];
  if (seen != 0) return;
  seen = 1;
  const int32_t category = LibraryCategory(chip);
  int32_t& counter = Chips.LibraryCounts[size_t(category)];
  if (category == 0) {
    // The standard count is recounted rather than stepped, so an old save whose counter
    // drifted from its flags is put right by the next chip seen.
    counter = int32_t(std::count_if(Chips.LibrarySeen.begin() + 2,
                                    Chips.LibrarySeen.begin() + kFirstMegaChip,
                                    [](int32_t flag) { return flag != 0; }));
  } else {
    counter += 1;
  }
  const int32_t size = kLibraryCategorySizes[size_t(category)];
  if (counter < size) return;
  counter = size;
  int32_t& complete = Store.ScratchpadHeader[size_t(kHeaderLibraryComplete + category)];
  if (complete == 1) return;
  complete = 1;
  FlushHeader();
}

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
