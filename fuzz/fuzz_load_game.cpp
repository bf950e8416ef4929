// Fuzzes loading the save record: the input as record words (and the two header settings the
// load checks), unpacked and repaired, then packed again. After a load every value later code
// indexes with must lie in range, and saving that state again must load without a repair.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "host/reset_state.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/log.h"

namespace {

void InstallTables(const uint8_t* data, size_t size) {
  using namespace vyr;
  for (int32_t e = 0; e < kChipEntryTableSize; ++e) {
    Chips.ChipEntryTable[e] = (e * 37 % 256) << 8 | e % 27;
  }
  for (int32_t k = 0; k < kItemCount; ++k) Items.ItemTable[k] = k / 5 | (k % 5) << 8;
  // The per-kind HP amounts come from game data: let the input choose them too.
  for (int32_t k = kSkillHpFirst; k <= kSkillHpLast; ++k) {
    const size_t at = size_t(k - kSkillHpFirst) * 2;
    BootTables.ItemNames[k].Amount = at + 1 < size ? (data[at] << 8 | data[at + 1]) : 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines go to a file as in the game, not to the buffer kept until one is opened.
  vyr::SetLogQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  ResetAllState();
  Store.Scratchpad.assign(size_t(kSaveRecordOffset + 4 * kSaveRecordWords), 0);
  InstallTables(data, size);
  const size_t recordBytes = size_t(4 * kSaveRecordWords);
  for (size_t i = 0; i < size && i < recordBytes; ++i)
    Store.Scratchpad[kSaveRecordOffset + i] = data[i];
  if (size > recordBytes + 8) {
    Store.ScratchpadHeader[kHeaderSoundLevel] =
        int32_t(uint32_t(data[recordBytes]) << 24 | data[recordBytes + 1]);
    Store.ScratchpadHeader[kHeaderBusterMax] =
        int32_t(uint32_t(data[recordBytes + 4]) << 24 | data[recordBytes + 5]);
  }

  LoadGame();
  FUZZ_CHECK(Player.CurrentArea >= 0 && Player.CurrentArea < kAreaCount);
  FUZZ_CHECK(Player.CurrentPlace >= 0 && Player.CurrentPlace < kPlaceCount);
  FUZZ_CHECK(Chips.FoldersOwned >= 1 && Chips.FoldersOwned <= kMaxFoldersOwned);
  FUZZ_CHECK(Chips.FolderIndex >= 0 && Chips.FolderIndex < Chips.FoldersOwned);
  FUZZ_CHECK(Scene.ReturnMode == kModeField || Scene.ReturnMode == kModeLocationHub);
  FUZZ_CHECK(Items.EquippedCount >= 0 && Items.EquippedCount <= kSkillSlotCount);
  FUZZ_CHECK(Skills.AttackLevel >= 1 && Skills.AttackLevel <= 5);
  FUZZ_CHECK(Skills.ChargeLevel >= 1 && Skills.ChargeLevel <= 5);
  for (const auto& folder : Chips.Folder) {
    for (int32_t e : folder.Entries) FUZZ_CHECK(e >= 0 && e < kChipEntryTableSize);
  }

  SaveGame(true);
  const SaveRecordWords packed = SaveState.SaveRecord;
  StoreSaveRecord();
  FUZZ_CHECK(LoadGame() == 0);
  SaveGame(true);
  FUZZ_CHECK(SaveState.SaveRecord == packed);
  return 0;
}
