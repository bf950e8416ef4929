// The battle folder's rules and the editor's moves between a folder and the pack: placing a
// chip under the copy and class limits, removing, replacing, swapping, sorting, the regular
// chip, and the editor's backup and cancel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "resources/game_state.h"

namespace vyr {

// Sort keys of the editor's sort menu, in its order: "ID", "ABCDE", "Code", "Atk.", "Elem.",
// "No.".
inline constexpr int32_t kSortKeyCount = 6;
extern const char* const kSortKeyLabels[kSortKeyCount];

// Result of a move that did not reach the folder rules.
inline constexpr int32_t kMoveRefused = -1;  // nothing to move, no room, no such row
inline constexpr int32_t kErrorSound = 13;
inline constexpr int32_t kFolderFullMessage = 117;  // a folder must hold 30 chips to be left

// Tries to put chip-code entry `entry` at `position` of folder `folder`. The library sees the
// chip first. Returns 0, or the broken rule 1..5 (the place then keeps its old value).
int32_t PlaceChip(int32_t folder, int32_t position, int32_t entry);

// The system message that reports folder error 1..5, and the text it puts in its mark (the
// limit for errors 4 and 5).
int32_t FolderErrorMessage(int32_t error);
std::optional<std::string> FolderErrorArgument(int32_t error);

// Non-empty places of a folder (0 for a folder number outside the records).
int32_t FolderChipCount(int32_t folder);

// The editor's moves. Each returns 0 on success, a rule 1..5 or kMoveRefused.
// The chip at `place` goes back to the pack.
int32_t RemoveChip(int32_t folder, int32_t place);
// The chip of pack row `row` goes to the first empty place.
int32_t AddChip(int32_t folder, int32_t row);
// The chip at `place` goes back to the pack and the chip of pack row `row` takes its place;
// when the new chip breaks a rule the old one stays.
int32_t ReplaceChip(int32_t folder, int32_t place, int32_t row);
// Two pack rows, or two folder places, exchange places.
int32_t SwapPackRows(int32_t a, int32_t b);
int32_t SwapFolderPlaces(int32_t folder, int32_t a, int32_t b);
// Makes the chip at `place` the folder's regular chip (or stops it being one when it is).
// Refused when the chip needs more regular-chip memory than the navi has.
int32_t ToggleRegularChip(int32_t folder, int32_t place);

// Empty places to the back and the rest ordered by `key` (stable); the counters follow.
void SortFolder(int32_t folder, int32_t key, bool descending);

// The editor's backup of the folder and the pack, and its cancel.
void BeginFolderEdit(int32_t folder);
void CancelFolderEdit();
// Leaves the editor keeping its changes; false (nothing changes) while the folder holds
// fewer than 30 chips.
bool FinishFolderEdit();

}  // namespace vyr
