// The save record: 437 words at image offset 300 that carry the player's progress (the layout
// the handset used), packing and unpacking the game state, and putting a new game in place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "resources/scratchpad.h"

namespace vyr {

using SaveRecordWords = std::array<int32_t, kSaveRecordWords>;

// The record as last packed, in native words.
struct SaveRecordState {
  SaveRecordWords SaveRecord{};
};
extern SaveRecordState SaveState;
void ResetSaveRecordState();

// The game state as record words (the packings cut values to what each word holds).
SaveRecordWords PackSaveRecord();
// What a list of saves shows of one: the chapter, the place and the money it holds, read
// straight from record words without touching the game state.
struct SaveSummary {
  int32_t Chapter = 0;
  int32_t Place = 0;
  int32_t Money = 0;
};
SaveSummary SummariseSaveRecord(const SaveRecordWords& words);

// The inverse: distributes record words into the game state. Nothing is checked here.
void UnpackSaveRecord(const SaveRecordWords& words);
// Changes an unpacked value only when later code would use it as an index, a count, a divisor
// or a shift past what its table holds, and then to the nearest value that is safe; a bad
// equipped skill is dropped and the skill bookkeeping rebuilt from the rest. Logs one line per
// kind of repair. Also checks the sound-level and Buster MAX header words. Returns the number
// of values changed.
int32_t RepairLoadedState();

// Packs the record around a skill refresh (the saved maximum HP carries no skill bonus). With
// `packOnly` false it also stores the record in the image and rewrites Vyr.sp; returns false
// when that write failed (or the image cannot hold the record).
bool SaveGame(bool packOnly);
// Stores the packed record in the image without writing the file.
bool StoreSaveRecord();
// Reads the record from the image into the game state, repairs what is out of range, faces
// down and recomputes the skill effects. Returns the number of values repaired.
int32_t LoadGame();
// A new game, saved at once. Returns the result of the save.
bool ResetGame();

// The new-game state of the shared records, without saving (the options' restart uses it too).
void PutNewGameState();
// Steps other subsystems add to the new-game state (stop the script machine, reload the
// scenario's place data); run in the order added.
void AddNewGameStep(std::function<void()> step);
void ClearNewGameSteps();

}  // namespace vyr
