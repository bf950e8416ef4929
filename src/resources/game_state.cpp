// The shared game-state records and their resets.
#include "resources/game_state.h"

namespace vyr {

// Holds the single shared instance of each state record. A reset assigns a freshly built record,
// so start values come from the field initialisers in the header.
PlayerRecord Player;
ProgressRecord Progress;
ChipStateRecord Chips;
ItemStateRecord Items;
WorldStateRecord World;
BootTableRecord BootTables;

void ResetPlayer() {
  Player = PlayerRecord{};
}

void ResetProgress() {
  Progress = ProgressRecord{};
}

void ResetChipState() {
  Chips = ChipStateRecord{};
}

void ResetItemState() {
  Items = ItemStateRecord{};
}

void ResetWorldState() {
  World = WorldStateRecord{};
}

void ResetGameState() {
  ResetPlayer();
  ResetProgress();
  ResetChipState();
  ResetItemState();
  ResetWorldState();
}

void ResetBootTables() {
  BootTables = BootTableRecord{};
}

void RebuildOwnedItems() {
  Items.OwnedItemCount = 0;
  Items.OwnedItems.fill(0);
  for (int32_t k = 0; k < kItemCount; ++k) {
    // Bits 16 to 23 are the count: 0x00020105 gives 2, so k is listed, while 0x00000105 gives 0
    // and is skipped.
    if ((Items.ItemTable[k] >> 16 & 0xFF) != 0) Items.OwnedItems[Items.OwnedItemCount++] = k;
  }
}

}  // namespace vyr
