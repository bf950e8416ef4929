// The rules of the chip selection: drawing the hand, what fits the picks, program advances,
// the turn's chip queue and the two buttons. The screen step and its painting are in
// chip_select_screen.cpp.
#include "battle/chip_select.h"

#include <algorithm>

#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "battle/navi.h"
#include "boot/boot_tables.h"
#include "resources/pack_rules.h"
#include "resources/skill_effects.h"
#include "runtime/random.h"

namespace vyr {

namespace {

// An entry is an index into ChipEntryTable; an index out of range, such as the -1 of an empty hand
// slot, reads as 0, so both its chip and its code come out as 0.
int32_t EntryWord(int32_t entry) {
  if (entry < 0 || entry >= kChipEntryTableSize) return 0;
  return Chips.ChipEntryTable[size_t(entry)];
}
// The low byte of the entry word is the code and the next byte the chip number: a word of 0x0703
// is chip 7 with code 3.
int32_t EntryCode(int32_t entry) {
  return EntryWord(entry) & 0xFF;
}
int32_t EntryChip(int32_t entry) {
  return EntryWord(entry) >> 8 & 0xFF;
}

// The clamp keeps the table access in bounds, so a number outside the table gives its first or
// last record instead of failing.
const ChipDataRecord& ChipRecord(int32_t chip) {
  return BootTables.ChipData[size_t(std::clamp(chip, 0, kChipNumberCount - 1))];
}

// Moves the remaining chips down to the lowest free slots, keeping their order; each moved
// chip becomes selectable.
void CompactHand() {
  // `free` cannot overtake `i`, so a move never overwrites a chip not yet visited. With slots 0
  // and 2 filled, slot 2 moves to 1 and slot 2 is left empty.
  int32_t free = 0;
  for (int32_t i = 0; i < kHandSlots; ++i) {
    if (Battle.Hand[size_t(i)] < 0) continue;
    if (i != free) {
      Battle.Hand[size_t(free)] = Battle.Hand[size_t(i)];
      ChipSelect.Origins[size_t(free)] = ChipSelect.Origins[size_t(i)];
      ChipSelect.SlotStates[size_t(free)] = kSlotSelectable;
      Battle.Hand[size_t(i)] = -1;
      ChipSelect.Origins[size_t(i)] = -1;
      ChipSelect.SlotStates[size_t(i)] = kSlotUnavailable;
    }
    ++free;
  }
}

// The folder's Drawn flag stays set, so a chip emptied this way cannot be drawn again while that
// flag holds; the redraw clears the flag itself.
void EmptySlot(int32_t slot) {
  Battle.Hand[size_t(slot)] = -1;
  ChipSelect.Origins[size_t(slot)] = -1;
  ChipSelect.SlotStates[size_t(slot)] = kSlotUnavailable;
  if (slot == 0) Battle.RegularChipPending = 0;
}

}  // namespace

FolderRecord& BattleFolder() {
  return Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, kFolderRecordCount - 1))];
}

void DrawHand(FolderRecord& folder, int32_t count) {
  count = std::clamp(count, 0, kHandSlots);
  int32_t unfillable = 0;
  for (int32_t i = 0; i < count; ++i) {
    // A kept chip stays where it is and still counts towards HandSize, since only slots that could
    // not be filled are subtracted at the end.
    if (Battle.Hand[size_t(i)] != -1) continue;
    if (folder.Undrawn <= 0) {
      ChipSelect.SlotStates[size_t(i)] = kSlotUnavailable;
      ++unfillable;
      continue;
    }
    int32_t p = 0;
    // The regular chip goes to the first empty slot filled. The flag is cleared after that draw,
    // so the slots after it are drawn at random.
    if (Battle.RegularChipPending != 0) {
      p = std::clamp(folder.RegularPlace, 0, kFolderSize - 1);
    } else {
      // The remaining count says some flag is still clear, so this ends.
      do {
        p = RandomBelow(kFolderSize);
      } while (folder.Drawn[size_t(p)] != 0);
    }
    folder.Drawn[size_t(p)] = 1;
    Battle.Hand[size_t(i)] = folder.Entries[size_t(p)];
    ChipSelect.Origins[size_t(i)] = p;
    --folder.Undrawn;
    ChipSelect.SlotStates[size_t(i)] = kSlotSelectable;
    Battle.RegularChipPending = 0;
  }
  ChipSelect.SelectedCount = 0;
  ChipSelect.CursorRegion = kCursorGrid;
  ChipSelect.CursorSlot = 0;
  // The screen step counts this up to 0 while the window slides in.
  ChipSelect.ScreenAnim = -3;
  // Reached when the whole range was empty and the folder had nothing left: with no chip to point
  // at, the cursor starts on the upper button.
  if (count > 0 && unfillable == count) ChipSelect.CursorRegion = kCursorUpperButton;
  // With count 5, an empty hand and two undrawn chips, slots 0 and 1 are filled, three are
  // unfillable and HandSize becomes 2.
  Battle.HandSize = count - unfillable;
}

// In both results 0 means no restriction yet and -1 means that the picks differ. "*" codes are
// passed over when the common code is sought: codes *, 3, 3 give 3, while 3, 5 give -1.
void EvaluatePicks() {
  ChipSelect.CommonChip = 0;
  ChipSelect.CommonCode = 0;
  const int32_t n = ChipSelect.SelectedCount;
  if (n <= 0) return;
  bool allStars = true;
  int32_t firstCode = kStarCode;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t code = EntryCode(Battle.Hand[size_t(ChipSelect.SelectedSlots[size_t(k)])]);
    if (code != kStarCode) {
      allStars = false;
      if (firstCode == kStarCode) firstCode = code;
    }
  }
  ChipSelect.CommonChip = EntryChip(Battle.Hand[size_t(ChipSelect.SelectedSlots[0])]);
  ChipSelect.CommonCode = firstCode;
  for (int32_t k = 1; k < n; ++k) {
    const int32_t entry = Battle.Hand[size_t(ChipSelect.SelectedSlots[size_t(k)])];
    const int32_t code = EntryCode(entry);
    // Once -1, the value stays -1, because no code read from a byte can equal it.
    if (code != kStarCode && code != ChipSelect.CommonCode) ChipSelect.CommonCode = -1;
    if (EntryChip(entry) != ChipSelect.CommonChip) ChipSelect.CommonChip = -1;
  }
  // Picks that are all "*" leave the code open, which SlotSelectability reads as fitting any chip.
  if (allStars) ChipSelect.CommonCode = 0;
}

int32_t SlotSelectability(int32_t entry) {
  const int32_t chip = EntryChip(entry), code = EntryCode(entry);
  if (ChipSelect.CommonChip == 0 || ChipSelect.CommonCode == 0 || chip == ChipSelect.CommonChip) {
    return kSlotSelectable;
  }
  // A "*" needs a real common code. After chip 7 with code 3 and chip 7 with code 5, CommonCode is
  // -1, so a "*" of chip 9 is refused and another chip 7 still fits.
  if (code == ChipSelect.CommonCode || (code == kStarCode && ChipSelect.CommonCode > 0)) {
    return kSlotSelectable;
  }
  return kSlotShown;
}

bool PickSlot(int32_t slot) {
  if (slot < 0 || slot >= kHandSlots || ChipSelect.SelectedCount >= kQueueChips) return false;
  if (Battle.Hand[size_t(slot)] < 0 || ChipSelect.SlotStates[size_t(slot)] != kSlotSelectable) {
    return false;
  }
  ChipSelect.SelectedSlots[size_t(ChipSelect.SelectedCount++)] = slot;
  // Taking the slot out of the selectable state is what stops it being picked twice; the loop
  // below skips picked slots so that they stay that way.
  ChipSelect.SlotStates[size_t(slot)] = kSlotUnavailable;
  // What the remaining chips fit changes with every pick.
  EvaluatePicks();
  for (int32_t i = 0; i < kHandSlots; ++i) {
    const bool picked = std::find(ChipSelect.SelectedSlots.begin(),
                                  ChipSelect.SelectedSlots.begin() + ChipSelect.SelectedCount,
                                  i) != ChipSelect.SelectedSlots.begin() + ChipSelect.SelectedCount;
    if (picked || Battle.Hand[size_t(i)] < 0) continue;
    ChipSelect.SlotStates[size_t(i)] = SlotSelectability(Battle.Hand[size_t(i)]);
  }
  return true;
}

bool FindProgramAdvance(const int32_t* chips, const int32_t* codes, int32_t count,
                        AdvanceMatch& match) {
  match = AdvanceMatch{};
  if (count < 3) return false;
  // The start is the outer loop, so an earlier start beats a later one whatever the table order;
  // for the same start the first matching record wins.
  for (int32_t s = 0; s < count; ++s) {
    for (const auto& r : GameTables.ProgramAdvanceTable) {
      if (r[0] == 0) continue;
      // A record holds up to four chip numbers in r[0..3], their required codes in r[4..7] (0
      // accepts any code) and the resulting chip in r[8]. A zero fourth chip makes it a three-chip
      // advance.
      const int32_t need = r[3] == 0 ? 3 : 4;
      if (count - s < need) continue;
      bool matches = true;
      int32_t starsUsed = 0;
      for (int32_t i = 0; i < need && matches; ++i) {
        const int32_t chip = chips[s + i], code = codes[s + i];
        const int32_t wanted = r[size_t(4 + i)];
        if (chip != r[size_t(i)]) {
          matches = false;
        } else if (wanted != 0 && code != wanted) {
          // A "*" stands in for the required code, once per advance.
          matches = code == kStarCode && ++starsUsed <= 1;
        }
      }
      if (!matches) continue;
      match = {s, need, r[8]};
      return true;
    }
  }
  return false;
}

void ConfirmChips() {
  // The picks are copied out first because EmptySlot below erases the hand entries they point to.
  const int32_t n = ChipSelect.SelectedCount;
  std::array<int32_t, kQueueChips> chips{}, codes{};
  for (int32_t k = 0; k < n; ++k) {
    const int32_t entry = Battle.Hand[size_t(ChipSelect.SelectedSlots[size_t(k)])];
    chips[size_t(k)] = EntryChip(entry);
    codes[size_t(k)] = EntryCode(entry);
  }
  AdvanceMatch match;
  const bool advance = FindProgramAdvance(chips.data(), codes.data(), n, match);
  ChipSelect.AdvanceStart = advance ? match.Start : 0;
  ChipSelect.AdvanceLength = advance ? match.Length : -1;
  ChipSelect.AdvanceChip = advance ? match.Chip : -1;

  // The turn's chips in the order they are used; the first is used first.
  std::vector<int32_t> order;
  for (int32_t k = 0; k < n; ++k) {
    if (advance && k >= match.Start && k < match.Start + match.Length) {
      // The resulting chip takes the place of the whole run. Five picks with an advance of length
      // 3 at position 1 give the order pick 0, advance, pick 4.
      if (k == match.Start) order.push_back(match.Chip);
      continue;
    }
    order.push_back(chips[size_t(k)]);
  }
  // The top of the queue (the highest index) is used first.
  const int32_t m = int32_t(order.size());
  for (int32_t k = 0; k < m; ++k) {
    // Those three land in ChipQueue[2], [1] and [0], and NextChipIndex starts at 2. Without picks
    // it becomes -1, an empty queue.
    Battle.ChipQueue[size_t(m - 1 - k)] = ChipRecord(order[size_t(k)]);
  }
  ChipSelect.ConfirmedCount = n;
  // The chip numbers are kept for the advance display, which runs after the hand slots have been
  // emptied.
  ChipSelect.ConfirmedChips = chips;
  for (int32_t k = 0; k < n; ++k) EmptySlot(ChipSelect.SelectedSlots[size_t(k)]);
  Battle.NextChipIndex = m - 1;
  if (advance) {
    MarkSeen(match.Chip);
    // Starts the advance display, which the screen step plays before the closing banner.
    ChipSelect.AdvanceAnim = 1;
  }
  ComputeChipGrouping();
}

void PressLowerButton() {
  if (Battle.RedrawAvailable != 0 && ChipSelect.SelectedCount == 0) {
    FolderRecord& folder = BattleFolder();
    for (int32_t i = 0; i < kHandSlots; ++i) {
      // Each chip goes back to the folder by clearing its flag and raising Undrawn together;
      // DrawHand's random search relies on the two agreeing.
      if (ChipSelect.SlotStates[size_t(i)] != kSlotSelectable) continue;
      const int32_t p = ChipSelect.Origins[size_t(i)];
      if (p >= 0 && p < kFolderSize) {
        folder.Drawn[size_t(p)] = 0;
        ++folder.Undrawn;
      }
      Battle.Hand[size_t(i)] = -1;
      ChipSelect.Origins[size_t(i)] = -1;
      ChipSelect.SlotStates[size_t(i)] = kSlotUnavailable;
    }
    DrawHand(folder, Battle.HandSize);
    // These lines must follow DrawHand, which asks for the slide-in and puts the cursor on the
    // grid; here the window is already open and stays so.
    ChipSelect.ScreenAnim = 0;
    ChipSelect.SelectedCount = 0;
    ChipSelect.CursorRegion = kCursorUpperButton;
    Battle.RedrawAvailable = 0;
    return;
  }
  for (int32_t k = 0; k < ChipSelect.SelectedCount; ++k) {
    EmptySlot(ChipSelect.SelectedSlots[size_t(k)]);
  }
  Battle.NextChipIndex = -1;
  // Uses the number of picks, so it comes before the reset: a hand of 5 with 3 thrown away becomes
  // 8, up to kHandSlots.
  Battle.HandSize = std::min(kHandSlots, Battle.HandSize + ChipSelect.SelectedCount);
  ChipSelect.SelectedCount = 0;
  CompactHand();
  ChipSelect.ScreenAnim = 15;
  Battle.RedrawAvailable = 0;
}

void PressUpperButton() {
  ConfirmChips();
  // ConfirmChips still needs the count, so it is cleared afterwards. HandSize is left alone,
  // unlike in a discard.
  ChipSelect.SelectedCount = 0;
  CompactHand();
  ChipSelect.ScreenAnim = 15;
  Battle.RedrawAvailable = 0;
}

bool EscapeSucceeds(int32_t r) {
  // Starting at 1 keeps the division defined with no live virus. With MaxHP 100 and two viruses of
  // 40 HP, 3000 / 81 is 37, so draws 0 to 36 succeed.
  int32_t live = 1;
  for (const VirusRecord& v : Viruses.Slots) {
    if (v.Alive && v.HP > 0) live += v.HP;
  }
  return r < Navi.MaxHP * 30 / live;
}

}  // namespace vyr
