// The folder rules and the folder editor's moves.
#include "menu/folder_rules.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "menu/menu_state.h"
#include "resources/pack_list.h"
#include "resources/pack_rules.h"
#include "resources/skill_effects.h"

namespace vyr {

// Moves chips between a folder's places and the pack, and keeps the regular-chip mark and the
// folder's counters in step with each move. A pack row is first turned into an entry number by
// PackRowEntry; PlaceChip then writes the entry, runs CheckFolder and takes it back if a rule
// fails, and AddChip and ReplaceChip settle the pack only after that succeeds. Places hold entry
// numbers, with 0 for an empty one. An edit runs from BeginFolderEdit, which saves folder and
// pack, to CancelFolderEdit or FinishFolderEdit.
const char* const kSortKeyLabels[kSortKeyCount] = {"ID", "ABCDE", "Code", "Atk.", "Elem.", "No."};

namespace {

bool ValidFolder(int32_t folder) {
  return folder >= 0 && folder < kFolderRecordCount;
}

bool ValidPlace(int32_t place) {
  return place >= 0 && place < kFolderSize;
}

const ChipDataRecord& ChipOfEntry(int32_t entry) {
  return BootTables.ChipData[size_t(ChipNumberOfEntry(entry))];
}

// The regular chip stays with its chip: when its place is emptied or given another chip the
// folder has none.
void DropRegularAt(FolderRecord& f, int32_t place) {
  // Place 0 is a real place, so RegularFlag, not RegularPlace, tells whether the folder has a
  // regular chip.
  if (f.RegularFlag != 0 && f.RegularPlace == place) {
    f.RegularFlag = 0;
    f.RegularPlace = 0;
  }
}

// The pack row's entry, or 0 when the row is not in the list or has no copy left.
int32_t PackRowEntry(int32_t row) {
  if (row < 0 || row >= Chips.PackListLength || row >= kChipEntryTableSize) return 0;
  const int32_t entry = Chips.PackList[size_t(row)];
  return PackCopies(entry) > 0 ? entry : 0;
}

// The sort key of one entry; empty places are kept apart by the caller. Equal keys keep the
// folder's order, so sorting by one key and then another orders by both.
int64_t SortKey(int32_t entry, int32_t key) {
  const int32_t word = Chips.ChipEntryTable[size_t(std::clamp(entry, 0, kChipEntryCount - 1))];
  const ChipDataRecord& chip = ChipOfEntry(entry);
  switch (key) {
    case 0:  // ID: the entry's value, chip number then code
      // The number is in bits 8 to 15 and the code in bits 0 to 7: number 5 with code 2 gives
      // 0x0502 = 1282. Higher bits are masked off so they cannot affect the order.
      return word & 0xFFFF;
    case 2:  // Code
      return word & 0xFF;
    case 3:  // Atk.
      return chip.Attack;
    case 4:  // Elem.
      return chip.Element;
    // Key 1, the name, is compared as a string in SortFolder and does not come here.
    default:  // No.: the entry's place in the chip-code table
      return entry;
  }
}

}  // namespace

// Leaves the pack alone; the caller settles it after kFolderOk.
int32_t PlaceChip(int32_t folder, int32_t position, int32_t entry) {
  if (!ValidFolder(folder) || !ValidPlace(position) || entry < 0 || entry >= kChipEntryCount) {
    return kMoveRefused;
  }
  MarkSeen(ChipNumberOfEntry(entry));
  FolderRecord& f = Chips.Folder[size_t(folder)];
  const int32_t old = f.Entries[size_t(position)];
  // Written before the check because CheckFolder judges the whole record, not a proposed change.
  f.Entries[size_t(position)] = entry;
  const int32_t result = CheckFolder(f);
  if (result != kFolderOk) {
    f.Entries[size_t(position)] = old;
    // The counters stopped at the broken rule; count them again for the folder as it stays.
    CheckFolder(f);
  }
  return result;
}

int32_t FolderErrorMessage(int32_t error) {
  switch (error) {
    case kFolderFifthCopy:
      return 120;
    case kFolderSecondMega:
      return 115;
    case kFolderSecondGiga:
      return 116;
    case kFolderTooManyMega:
      return 113;
    case kFolderTooManyGiga:
      return 114;
    default:
      return 0;
  }
}

std::optional<std::string> FolderErrorArgument(int32_t error) {
  if (error == kFolderTooManyMega) return fmt::format("{}", Skills.MegaLimit);
  if (error == kFolderTooManyGiga) return fmt::format("{}", Skills.GigaLimit);
  return std::nullopt;
}

int32_t FolderChipCount(int32_t folder) {
  if (!ValidFolder(folder)) return 0;
  const auto& e = Chips.Folder[size_t(folder)].Entries;
  return int32_t(std::count_if(e.begin(), e.end(), [](int32_t v) { return v != 0; }));
}

int32_t RemoveChip(int32_t folder, int32_t place) {
  if (!ValidFolder(folder) || !ValidPlace(place)) return kMoveRefused;
  FolderRecord& f = Chips.Folder[size_t(folder)];
  const int32_t entry = f.Entries[size_t(place)];
  if (entry == 0) return kMoveRefused;
  AddToPack(entry);
  // The place stays as a gap; later chips do not move up, and AddChip fills the first gap it
  // finds.
  f.Entries[size_t(place)] = 0;
  DropRegularAt(f, place);
  CheckFolder(f);
  return kFolderOk;
}

int32_t AddChip(int32_t folder, int32_t row) {
  if (!ValidFolder(folder)) return kMoveRefused;
  const int32_t entry = PackRowEntry(row);
  if (entry == 0 || FolderChipCount(folder) >= kFolderSize) return kMoveRefused;
  const auto& e = Chips.Folder[size_t(folder)].Entries;
  // The count above was below kFolderSize, so a 0 is present and the search cannot end one past
  // the last place.
  const int32_t place = int32_t(std::find(e.begin(), e.end(), 0) - e.begin());
  const int32_t result = PlaceChip(folder, place, entry);
  if (result == kFolderOk) GiveChip(entry, true);
  return result;
}

int32_t ReplaceChip(int32_t folder, int32_t place, int32_t row) {
  if (!ValidFolder(folder) || !ValidPlace(place)) return kMoveRefused;
  const int32_t entry = PackRowEntry(row);
  if (entry == 0) return kMoveRefused;
  FolderRecord& f = Chips.Folder[size_t(folder)];
  const int32_t old = f.Entries[size_t(place)];
  // The old chip leaves first, so a copy of the same chip may take its place.
  f.Entries[size_t(place)] = 0;
  const int32_t result = PlaceChip(folder, place, entry);
  if (result != kFolderOk) {
    // PlaceChip has put back the 0 it found, so the old chip must be restored here and the
    // counters taken again.
    f.Entries[size_t(place)] = old;
    CheckFolder(f);
    return result;
  }
  GiveChip(entry, true);
  if (old != 0) {
    // The old chip joins the pack only now, so a refused replacement leaves the pack as it was.
    AddToPack(old);
    DropRegularAt(f, place);
  }
  return kFolderOk;
}

int32_t SwapPackRows(int32_t a, int32_t b) {
  const int32_t n = std::clamp(Chips.PackListLength, 0, kChipEntryTableSize);
  if (a < 0 || b < 0 || a >= n || b >= n) return kMoveRefused;
  std::swap(Chips.PackList[size_t(a)], Chips.PackList[size_t(b)]);
  return kFolderOk;
}

int32_t SwapFolderPlaces(int32_t folder, int32_t a, int32_t b) {
  if (!ValidFolder(folder) || !ValidPlace(a) || !ValidPlace(b)) return kMoveRefused;
  FolderRecord& f = Chips.Folder[size_t(folder)];
  std::swap(f.Entries[size_t(a)], f.Entries[size_t(b)]);
  if (f.RegularFlag != 0) {
    // The else below matters: with the regular chip at 3 and places 3 and 7 swapped, a second
    // separate test would see 7 and set it back to 3.
    if (f.RegularPlace == a) {
      f.RegularPlace = b;
    } else if (f.RegularPlace == b) {
      f.RegularPlace = a;
    }
  }
  CheckFolder(f);
  return kFolderOk;
}

int32_t ToggleRegularChip(int32_t folder, int32_t place) {
  if (!ValidFolder(folder) || !ValidPlace(place)) return kMoveRefused;
  FolderRecord& f = Chips.Folder[size_t(folder)];
  const int32_t entry = f.Entries[size_t(place)];
  if (entry == 0) return kMoveRefused;
  if (f.RegularFlag != 0 && f.RegularPlace == place) {
    DropRegularAt(f, place);
    return kFolderOk;
  }
  // Checked only when setting the mark, so clearing it works whatever the memory. A chip that
  // needs exactly NaviMemory is accepted.
  if (ChipOfEntry(entry).MemoryNeeded > Player.NaviMemory) return kMoveRefused;
  f.RegularFlag = 1;
  f.RegularPlace = place;
  return kFolderOk;
}

void SortFolder(int32_t folder, int32_t key, bool descending) {
  if (!ValidFolder(folder)) return;
  FolderRecord& f = Chips.Folder[size_t(folder)];
  // Old place numbers are sorted instead of entries, so the regular chip can be followed even
  // among identical copies.
  std::array<int32_t, kFolderSize> order{};
  std::iota(order.begin(), order.end(), 0);
  const auto before = [&](int32_t a, int32_t b) {
    const int32_t ea = f.Entries[size_t(a)], eb = f.Entries[size_t(b)];
    if ((ea == 0) != (eb == 0)) return eb == 0;  // empty places go to the back
    // Two empty places count as equal, which the sort needs for a consistent order.
    if (ea == 0) return false;
    if (key == 1) {
      const std::string& na = ChipOfEntry(ea).Name;
      const std::string& nb = ChipOfEntry(eb).Name;
      return descending ? nb < na : na < nb;
    }
    const int64_t ka = SortKey(ea, key), kb = SortKey(eb, key);
    // Descending swaps the operands instead of negating the result, so equal keys stay equal and
    // keep their order.
    return descending ? kb < ka : ka < kb;
  };
  std::stable_sort(order.begin(), order.end(), before);
  FolderRecord sorted = f;
  for (int32_t i = 0; i < kFolderSize; ++i) {
    sorted.Entries[size_t(i)] = f.Entries[size_t(order[size_t(i)])];
    // If the regular chip was at 4 and order[0] is 4, its new place is 0. The test reads f, not
    // sorted, so a place already updated cannot match again.
    if (f.RegularFlag != 0 && order[size_t(i)] == f.RegularPlace) sorted.RegularPlace = i;
  }
  f = sorted;
  CheckFolder(f);
}

void BeginFolderEdit(int32_t folder) {
  if (!ValidFolder(folder)) return;
  FolderBackup.Active = true;
  FolderBackup.Folder = folder;
  // Calling this again replaces the earlier backup, so a cancel returns to the latest call.
  FolderBackup.Saved = Chips.Folder[size_t(folder)];
  FolderBackup.Pack = Chips.ChipEntryTable;
  FolderBackup.PackList = Chips.PackList;
  FolderBackup.PackListLength = Chips.PackListLength;
}

void CancelFolderEdit() {
  if (!FolderBackup.Active) return;
  // The saved record brings its own counters back, so no recount follows.
  Chips.Folder[size_t(FolderBackup.Folder)] = FolderBackup.Saved;
  Chips.ChipEntryTable = FolderBackup.Pack;
  Chips.PackList = FolderBackup.PackList;
  Chips.PackListLength = FolderBackup.PackListLength;
  FolderBackup.Active = false;
}

bool FinishFolderEdit() {
  // On false the backup stays active, so the edit can still be cancelled. With no edit active the
  // count is not tested.
  if (FolderBackup.Active && FolderChipCount(FolderBackup.Folder) < kFolderSize) return false;
  FolderBackup.Active = false;
  return true;
}

}  // namespace vyr
