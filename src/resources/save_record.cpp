// Packing the game state into the save record and back, the load-time range checks, and the
// new game.
#include "resources/save_record.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "resources/skill_effects.h"
#include "runtime/log.h"
#include "resources/scratchpad.h"

namespace vyr {

SaveRecordState SaveState;

namespace {

// Record word numbers.
enum : int32_t {
  kWordArea = 0,
  kWordX = 1,
  kWordY = 2,
  kWordMaxHp = 3,
  kWordHp = 4,
  kWordVarnos = 5,
  kWordSkorlets = 6,
  kWordFullEnergy = 7,
  kWordFolderIndex = 8,
  kWordFoldersOwned = 9,
  kWordNaviMemory = 10,
  kWordPackLength = 11,
  kWordLibraryStandard = 12,
  kWordLibraryMega = 13,
  kWordLibraryGigaPa = 14,
  kWordMailCount = 15,
  kWordReturnMode = 16,
  kWordMailRead = 17,
  kWordMusic = 18,
  kWordOwnedItems = 19,
  kWordHeader75 = 20,
  kWordLibrarySeen = 21,  // 7 flag words
  kWordFolders = 28,      // 60 pair words
  kWordChipCounts = 88,   // 128 byte words
  kWordItemCounts = 216,  // 37 byte words
  kWordSkillCells = 253,  // 12
  kWordEquipped = 265,    // 12
  kWordCostTotals = 277,  // 5
  kWordPalette = 282,
  kWordEquippedCount = 283,
  kWordUsedCapacity = 284,
  kWordCapacity = 285,
  kWordPersonSlots = 286,   // 21 byte words
  kWordDestinations = 307,  // 5 byte words
  kWordJackIns = 312,       // 5 byte words
  kWordPickUps = 317,       // 9 flag words
  kWordDoors = 326,         // 9 two-bit words
  kWordEventPoints = 335,   // 18 two-bit words
  kWordRequestDone = 353,
  kWordPlace = 354,
  kWordChapter = 355,
  kWordMarker = 356,
  kWordAreasOpen = 357,
  kWordScenarioStep = 358,
  kWordRequestStep = 359,
  kWordRequestId = 360,
  kWordBoardCount = 361,
  kWordBoardIds = 362,  // 10
  kWordSpare = 372,
  kWordWaves = 373,  // 2 rows of 10
  kWordProgress = 393,
  kWordMarkers = 394,
  kWordShops = 395,          // 24 byte words
  kWordRegularPlaces = 419,  // 3
  kWordRegularFlags = 422,
  kWordCleared = 423,    // 2
  kWordSlotFlags = 425,  // 12
};

constexpr int32_t kWavesStored = 10;  // entry 10 of each row is not kept

// The packings, over a run of `count` elements reached through `at(i)`: element i takes
// `Bits` bits of word first + i / (32 / Bits), low bits first. Flag words hold 1-bit
// elements, two-bit words 2, byte words 8 and pair words 16; values are cut to their width
// when packed and read back unsigned.
template <int Bits, class At>
void PackRun(SaveRecordWords& w, int32_t first, int32_t count, At at) {
  constexpr int32_t perWord = 32 / Bits;
  constexpr uint32_t mask = (1u << Bits) - 1;
  for (int32_t i = 0; i < count; ++i) {
    w[first + i / perWord] |= int32_t((uint32_t(at(i)) & mask) << (Bits * (i % perWord)));
  }
}
template <int Bits, class At>
void UnpackRun(const SaveRecordWords& w, int32_t first, int32_t count, At at) {
  constexpr int32_t perWord = 32 / Bits;
  constexpr uint32_t mask = (1u << Bits) - 1;
  for (int32_t i = 0; i < count; ++i) {
    at(i) = int32_t(uint32_t(w[first + i / perWord]) >> (Bits * (i % perWord)) & mask);
  }
}

// The count field (bits 16..23) of an entry word; the rest of the word is table data.
int32_t CountOf(int32_t entry) {
  return entry >> 16 & 0xFF;
}
int32_t WithCount(int32_t entry, int32_t count) {
  return (entry & 0xFFFF) | (count & 0xFF) << 16;
}

std::vector<std::function<void()>>& NewGameSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

}  // namespace

void ResetSaveRecordState() {
  SaveState = SaveRecordState{};
}

SaveRecordWords PackSaveRecord() {
  SaveRecordWords w{};
  auto& header = Store.ScratchpadHeader;
  w[kWordArea] = Player.CurrentArea;
  w[kWordX] = Player.PlayerX;
  w[kWordY] = Player.PlayerY;
  w[kWordMaxHp] = Player.MaxHP;
  w[kWordHp] = Player.HP;
  w[kWordVarnos] = Player.Varnos;
  w[kWordSkorlets] = Player.Skorlets;
  w[kWordFullEnergy] = Player.FullEnergy;
  w[kWordFolderIndex] = Chips.FolderIndex;
  w[kWordFoldersOwned] = Chips.FoldersOwned;
  w[kWordNaviMemory] = Player.NaviMemory;
  w[kWordPackLength] = Chips.PackListLength;
  w[kWordLibraryStandard] = Chips.LibraryCounts[0];
  w[kWordLibraryMega] = Chips.LibraryCounts[1];
  w[kWordLibraryGigaPa] =
      int32_t(uint32_t(Chips.LibraryCounts[2]) * 256u + uint32_t(Chips.LibraryCounts[3]));
  w[kWordMailCount] = Progress.MailCount;
  w[kWordReturnMode] = Scene.ReturnMode;
  w[kWordMailRead] = Progress.MailReadFlags;
  w[kWordMusic] = Progress.MusicNumber;
  w[kWordOwnedItems] = Items.OwnedItemCount;
  w[kWordHeader75] = header[kHeaderVariantSeed];
  PackRun<1>(w, kWordLibrarySeen, kLibraryFlagCount,
             [](int32_t i) { return Chips.LibrarySeen[i]; });
  PackRun<16>(w, kWordFolders, kFolderRecordCount * kFolderSize,
              [](int32_t i) { return Chips.Folder[i / kFolderSize].Entries[i % kFolderSize]; });
  PackRun<8>(w, kWordChipCounts, kChipEntryTableSize,
             [](int32_t i) { return CountOf(Chips.ChipEntryTable[i]); });
  PackRun<8>(w, kWordItemCounts, kItemTableSize,
             [](int32_t i) { return CountOf(Items.ItemTable[i]); });
  for (int32_t k = 0; k < kSkillSlotCount; ++k) {
    w[kWordSkillCells + k] = Items.SkillCells[k];
    w[kWordEquipped + k] = Items.EquippedSkills[k];
    w[kWordSlotFlags + k] = Items.SkillSlotFlags[k];
  }
  for (int32_t k = 0; k < kSkillVariantCount; ++k)
    w[kWordCostTotals + k] = Items.SkillCostTotals[k];
  w[kWordPalette] = Player.NaviPalette;
  w[kWordEquippedCount] = Items.EquippedCount;
  w[kWordUsedCapacity] = Items.UsedCapacity;
  w[kWordCapacity] = Items.SkillCapacity;
  PackRun<8>(w, kWordPersonSlots, kPlaceStateCount * kPersonSlotsPerPlace, [](int32_t i) {
    return World.PersonSlotStates[i / kPersonSlotsPerPlace][i % kPersonSlotsPerPlace];
  });
  PackRun<8>(w, kWordDestinations, kPlaceCount,
             [](int32_t i) { return World.DestinationCounts[i]; });
  PackRun<8>(w, kWordJackIns, kPlaceCount, [](int32_t i) { return World.JackInCounts[i]; });
  PackRun<1>(w, kWordPickUps, kAreaStateCount * kPickUpsPerArea, [](int32_t i) {
    return World.PickUpStates[i / kPickUpsPerArea][i % kPickUpsPerArea];
  });
  PackRun<2>(w, kWordDoors, kAreaStateCount * kDoorsPerArea,
             [](int32_t i) { return World.DoorStates[i / kDoorsPerArea][i % kDoorsPerArea]; });
  PackRun<2>(w, kWordEventPoints, kAreaStateCount * kEventPointsPerArea, [](int32_t i) {
    return World.EventPointStates[i / kEventPointsPerArea][i % kEventPointsPerArea];
  });
  w[kWordRequestDone] = Progress.RequestCompleted;
  w[kWordPlace] = Player.CurrentPlace;
  w[kWordChapter] = Progress.ChapterCounter;
  w[kWordMarker] = Progress.ChapterMarker;
  w[kWordAreasOpen] = Progress.AreasOpen;
  w[kWordScenarioStep] = Progress.ScenarioStep;
  w[kWordRequestStep] = Progress.RequestStep;
  w[kWordRequestId] = Progress.CurrentRequest;
  w[kWordBoardCount] = Progress.RequestBoardCount;
  for (int32_t k = 0; k < kRequestBoardSize; ++k)
    w[kWordBoardIds + k] = Progress.RequestBoardIds[k];
  w[kWordSpare] = Progress.SpareWord;
  for (int32_t row = 0; row < kWaveRows; ++row) {
    for (int32_t k = 0; k < kWavesStored; ++k) {
      w[kWordWaves + kWavesStored * row + k] = World.WaveTable[row][k];
    }
  }
  PackRun<2>(w, kWordProgress, kProgressCounterCount,
             [](int32_t i) { return Progress.ProgressCounters[i]; });
  for (int32_t k = 0; k < kHeaderMarkerCount; ++k) {
    w[kWordMarkers] |= int32_t((uint32_t(header[kHeaderEndingMarker + k]) & 0xFu) << (4 * k));
  }
  PackRun<8>(w, kWordShops, kShopCount * kShopSlots,
             [](int32_t i) { return World.ShopStock[i / kShopSlots][i % kShopSlots]; });
  for (int32_t f = 0; f < kMaxFoldersOwned; ++f) {
    w[kWordRegularPlaces + f] = Chips.Folder[f].RegularPlace;
    if (Chips.Folder[f].RegularFlag != 0) w[kWordRegularFlags] |= 1 << f;
  }
  w[kWordCleared] = int32_t(Progress.ClearedRequests[0]);
  w[kWordCleared + 1] = int32_t(Progress.ClearedRequests[1]);
  return w;
}

void UnpackSaveRecord(const SaveRecordWords& w) {
  auto& header = Store.ScratchpadHeader;
  Player.CurrentArea = w[kWordArea];
  Player.PlayerX = w[kWordX];
  Player.PlayerY = w[kWordY];
  Player.MaxHP = w[kWordMaxHp];
  Player.HP = w[kWordHp];
  Player.Varnos = w[kWordVarnos];
  Player.Skorlets = w[kWordSkorlets];
  Player.FullEnergy = w[kWordFullEnergy];
  Chips.FolderIndex = w[kWordFolderIndex];
  Chips.FoldersOwned = w[kWordFoldersOwned];
  Player.NaviMemory = w[kWordNaviMemory];
  Chips.PackListLength = w[kWordPackLength];
  Chips.LibraryCounts[0] = w[kWordLibraryStandard];
  Chips.LibraryCounts[1] = w[kWordLibraryMega];
  Chips.LibraryCounts[2] = w[kWordLibraryGigaPa] >> 8;
  Chips.LibraryCounts[3] = w[kWordLibraryGigaPa] & 0xFF;
  Progress.MailCount = w[kWordMailCount];
  Scene.ReturnMode = w[kWordReturnMode];
  Progress.MailReadFlags = w[kWordMailRead];
  Progress.MusicNumber = w[kWordMusic];
  Items.OwnedItemCount = w[kWordOwnedItems];
  header[kHeaderVariantSeed] = w[kWordHeader75];
  UnpackRun<1>(w, kWordLibrarySeen, kLibraryFlagCount,
               [](int32_t i) -> int32_t& { return Chips.LibrarySeen[i]; });
  UnpackRun<16>(w, kWordFolders, kFolderRecordCount * kFolderSize, [](int32_t i) -> int32_t& {
    return Chips.Folder[i / kFolderSize].Entries[i % kFolderSize];
  });
  for (int32_t i = 0; i < kChipEntryTableSize; ++i) {
    const int32_t count = int32_t(uint32_t(w[kWordChipCounts + i / 4]) >> (8 * (i % 4)) & 0xFFu);
    Chips.ChipEntryTable[i] = WithCount(Chips.ChipEntryTable[i], count);
  }
  for (int32_t i = 0; i < kItemTableSize; ++i) {
    const int32_t count = int32_t(uint32_t(w[kWordItemCounts + i / 4]) >> (8 * (i % 4)) & 0xFFu);
    Items.ItemTable[i] = WithCount(Items.ItemTable[i], count);
  }
  for (int32_t k = 0; k < kSkillSlotCount; ++k) {
    Items.SkillCells[k] = w[kWordSkillCells + k];
    Items.EquippedSkills[k] = w[kWordEquipped + k];
    Items.SkillSlotFlags[k] = w[kWordSlotFlags + k];
  }
  for (int32_t k = 0; k < kSkillVariantCount; ++k)
    Items.SkillCostTotals[k] = w[kWordCostTotals + k];
  Player.NaviPalette = w[kWordPalette];
  Items.EquippedCount = w[kWordEquippedCount];
  Items.UsedCapacity = w[kWordUsedCapacity];
  Items.SkillCapacity = w[kWordCapacity];
  UnpackRun<8>(w, kWordPersonSlots, kPlaceStateCount * kPersonSlotsPerPlace,
               [](int32_t i) -> int32_t& {
                 return World.PersonSlotStates[i / kPersonSlotsPerPlace][i % kPersonSlotsPerPlace];
               });
  UnpackRun<8>(w, kWordDestinations, kPlaceCount,
               [](int32_t i) -> int32_t& { return World.DestinationCounts[i]; });
  UnpackRun<8>(w, kWordJackIns, kPlaceCount,
               [](int32_t i) -> int32_t& { return World.JackInCounts[i]; });
  UnpackRun<1>(w, kWordPickUps, kAreaStateCount * kPickUpsPerArea, [](int32_t i) -> int32_t& {
    return World.PickUpStates[i / kPickUpsPerArea][i % kPickUpsPerArea];
  });
  UnpackRun<2>(w, kWordDoors, kAreaStateCount * kDoorsPerArea, [](int32_t i) -> int32_t& {
    return World.DoorStates[i / kDoorsPerArea][i % kDoorsPerArea];
  });
  UnpackRun<2>(w, kWordEventPoints, kAreaStateCount * kEventPointsPerArea,
               [](int32_t i) -> int32_t& {
                 return World.EventPointStates[i / kEventPointsPerArea][i % kEventPointsPerArea];
               });
  Progress.RequestCompleted = w[kWordRequestDone];
  Player.CurrentPlace = w[kWordPlace];
  Progress.ChapterCounter = w[kWordChapter];
  Progress.ChapterMarker = w[kWordMarker];
  Progress.AreasOpen = w[kWordAreasOpen];
  Progress.ScenarioStep = w[kWordScenarioStep];
  Progress.RequestStep = w[kWordRequestStep];
  Progress.CurrentRequest = w[kWordRequestId];
  Progress.RequestBoardCount = w[kWordBoardCount];
  for (int32_t k = 0; k < kRequestBoardSize; ++k)
    Progress.RequestBoardIds[k] = w[kWordBoardIds + k];
  Progress.SpareWord = w[kWordSpare];
  for (int32_t row = 0; row < kWaveRows; ++row) {
    for (int32_t k = 0; k < kWavesStored; ++k) {
      World.WaveTable[row][k] = w[kWordWaves + kWavesStored * row + k];
    }
  }
  UnpackRun<2>(w, kWordProgress, kProgressCounterCount,
               [](int32_t i) -> int32_t& { return Progress.ProgressCounters[i]; });
  for (int32_t k = 0; k < kHeaderMarkerCount; ++k) {
    header[kHeaderEndingMarker + k] = int32_t(uint32_t(w[kWordMarkers]) >> (4 * k) & 0xFu);
  }
  UnpackRun<8>(w, kWordShops, kShopCount * kShopSlots, [](int32_t i) -> int32_t& {
    return World.ShopStock[i / kShopSlots][i % kShopSlots];
  });
  for (int32_t f = 0; f < kMaxFoldersOwned; ++f) {
    Chips.Folder[f].RegularPlace = w[kWordRegularPlaces + f];
    Chips.Folder[f].RegularFlag = w[kWordRegularFlags] >> f & 1;
  }
  Progress.ClearedRequests[0] = uint32_t(w[kWordCleared]);
  Progress.ClearedRequests[1] = uint32_t(w[kWordCleared + 1]);
}

namespace {

// The repairs of one load: each kind of value is logged once, with its first bad value.
struct RepairLog {
  int32_t count = 0;
  std::vector<std::string_view> logged;
};

// Counts one repair and logs the first of its kind.
void Note(std::string_view kind, const std::string& line, RepairLog& log) {
  if (std::find(log.logged.begin(), log.logged.end(), kind) == log.logged.end()) {
    LogWarn("Saved game: {}", line);
    log.logged.push_back(kind);
  }
  ++log.count;
}

// Puts `replacement` in `value` when `bad`, and notes the repair.
bool RepairIf(bool bad, int32_t& value, int32_t replacement, std::string_view name,
              std::string_view expected, RepairLog& log) {
  if (!bad) return false;
  Note(name, fmt::format("{} of {} is not {}; using {}", name, value, expected, replacement), log);
  value = replacement;
  return true;
}

// A value that would reach past its table becomes the nearest value inside it: a save the
// game itself wrote never gets here, and a damaged one loses as little as possible.
bool Clamp(int32_t& value, int32_t lo, int32_t hi, std::string_view name, RepairLog& log) {
  return RepairIf(value < lo || value > hi, value, std::clamp(value, lo, hi), name,
                  fmt::format("{}..{}", lo, hi), log);
}

constexpr int32_t kSkillCellSlotShift = 8;

// A capacity cell is free (0) or names an equipped slot 1..12 and an item-table index.
bool ValidSkillCell(int32_t cell) {
  if (cell == 0) return true;
  const int32_t slot = cell >> kSkillCellSlotShift, item = cell & 0xFF;
  return slot >= 1 && slot <= kSkillSlotCount && item < kItemCount;
}

// The equipped-skill list keeps every sound entry. When an entry had to go, or the
// bookkeeping that follows the list reaches past its twelve cells, that bookkeeping is
// rebuilt from what remains: a skill's cost is the number of capacity cells it occupies, the
// used capacity is the number of occupied cells, a slot is flagged while a cell names it, and
// the cost totals count the occupied cells by the variant of their item.
void RepairEquippedSkills(RepairLog& log) {
  bool rebuild = Clamp(Items.EquippedCount, 0, kSkillSlotCount, "the equipped-skill count", log);
  int32_t kept = 0;
  for (int32_t i = 0; i < Items.EquippedCount; ++i) {
    const int32_t index = Items.EquippedSkills[i];
    if (index < 0 || index >= kItemCount) {
      Note("an equipped skill",
           fmt::format("equipped skill {} names item {}, past the {} items; dropped", i, index,
                       kItemCount),
           log);
      rebuild = true;
      continue;
    }
    Items.EquippedSkills[kept++] = index;
  }
  if (kept != Items.EquippedCount) {
    for (int32_t i = kept; i < kSkillSlotCount; ++i) Items.EquippedSkills[i] = 0;
    Items.EquippedCount = kept;
  }
  for (int32_t cell : Items.SkillCells) rebuild = rebuild || !ValidSkillCell(cell);
  rebuild = rebuild || Items.UsedCapacity < 0 || Items.UsedCapacity > kSkillSlotCount;
  if (!rebuild) return;

  const auto equipped = [](int32_t item) {
    for (int32_t i = 0; i < Items.EquippedCount; ++i) {
      if (Items.EquippedSkills[i] == item) return true;
    }
    return false;
  };
  Items.SkillSlotFlags.fill(0);
  Items.SkillCostTotals.fill(0);
  Items.UsedCapacity = 0;
  for (int32_t& cell : Items.SkillCells) {
    if (cell == 0) continue;
    if (!ValidSkillCell(cell) || !equipped(cell & 0xFF)) {
      cell = 0;
      continue;
    }
    Items.SkillSlotFlags[(cell >> kSkillCellSlotShift) - 1] = 1;
    Items.SkillCostTotals[(cell & 0xFF) % kSkillVariantCount] += 1;
    Items.UsedCapacity += 1;
  }
  Note("the skill bookkeeping",
       fmt::format("the skill bookkeeping was rebuilt from the {} equipped skills kept ({} "
                   "capacity cells in use)",
                   Items.EquippedCount, Items.UsedCapacity),
       log);
}

}  // namespace

int32_t RepairLoadedState() {
  RepairLog n;
  auto& header = Store.ScratchpadHeader;
  // Values the game only reads, shows or compares (money, counters, states a table does not
  // index) are kept whatever they hold; the ones below index, count, divide or shift.
  Clamp(Player.CurrentArea, 0, kAreaCount - 1, "the current area", n);
  Clamp(Player.PlayerX, kPlayerMinX, kPlayerMaxX, "the player's x", n);
  Clamp(Player.PlayerY, kPlayerMinY, kPlayerMaxY, "the player's y", n);
  Clamp(Player.CurrentPlace, 0, kPlaceCount - 1, "the current place", n);
  // The maximum HP divides the HP bar and is doubled and halved by the skills; the game never
  // raises it past its cap.
  Clamp(Player.MaxHP, 1, kMaxHpLimit, "the maximum HP", n);
  Clamp(Player.HP, 1, INT32_MAX, "the HP", n);
  // Rewards have no cap: only a negative amount is repaired.
  Clamp(Player.Varnos, 0, INT32_MAX, "Varnos", n);
  Clamp(Player.Skorlets, 0, INT32_MAX, "Skorlets", n);
  Clamp(Player.FullEnergy, 0, 9, "the FullEnergy count", n);
  Clamp(Player.NaviPalette, 0, kPaletteSetCount - 1, "the navi's palette set", n);
  Clamp(Chips.FoldersOwned, 1, kMaxFoldersOwned, "the folders owned", n);
  Clamp(Chips.FolderIndex, 0, Chips.FoldersOwned - 1, "the folder in use", n);
  Clamp(Chips.PackListLength, 0, kChipEntryTableSize, "the pack list length", n);
  for (int32_t f = 0; f < kFolderRecordCount; ++f) {
    auto& folder = Chips.Folder[f];
    for (int32_t j = 0; j < kFolderSize; ++j) {
      Clamp(folder.Entries[j], 0, kChipEntryTableSize - 1, "a folder entry", n);
    }
    Clamp(folder.RegularPlace, 0, kFolderSize - 1, "a regular-chip place", n);
  }
  Clamp(Progress.MailCount, 0, kMailCount, "the e-mail count", n);
  // A game is only ever saved to resume in the field or the hub; a scene has no nearest
  // neighbour, and the hub can always be entered.
  RepairIf(Scene.ReturnMode != kModeField && Scene.ReturnMode != kModeLocationHub, Scene.ReturnMode,
           kModeLocationHub, "the return scene", "3 or 5", n);
  Clamp(Progress.MusicNumber, -1, 10, "the music number", n);
  Clamp(Progress.ChapterCounter, 1, 8, "the chapter counter", n);
  Clamp(Progress.CurrentRequest, 0, kRequestCount, "the completed request id", n);
  Clamp(Progress.RequestBoardCount, 0, kRequestBoardSize, "the request board count", n);
  for (auto& id : Progress.RequestBoardIds) Clamp(id, 0, kRequestCount, "a request board id", n);
  Clamp(Items.OwnedItemCount, 0, kItemCount, "the owned-item count", n);
  Clamp(Items.SkillCapacity, 0, kSkillSlotCount, "the skill capacity", n);
  RepairEquippedSkills(n);
  // Person-slot states and the destination and jack-in counts are kept as saved: scripts and
  // installers write any byte there, and their readers stop at their tables' real lengths.
  // A damaged sound level plays at the loudest setting, which the player can hear and change,
  // rather than at the nearest, which is silence.
  RepairIf(header[kHeaderSoundLevel] < 0 || header[kHeaderSoundLevel] > 3,
           header[kHeaderSoundLevel], 0, "the sound level", "0..3", n);
  Clamp(header[kHeaderBusterMax], 0, 1, "the Buster MAX mode", n);
  if (n.count > int32_t(n.logged.size())) {
    LogWarn("Saved game: {} values replaced in all", n.count);
  }
  return n.count;
}

bool StoreSaveRecord() {
  if (Store.Scratchpad.size() < size_t(kSaveRecordOffset + 4 * kSaveRecordWords)) {
    LogError("The scratchpad image ({} bytes) cannot hold the save record",
             Store.Scratchpad.size());
    return false;
  }
  for (int32_t k = 0; k < kSaveRecordWords; ++k) {
    WriteWordBE(kSaveRecordOffset + 4 * k, SaveState.SaveRecord[k]);
  }
  return true;
}

bool SaveGame(bool packOnly) {
  const int32_t hp = Player.HP;
  RefreshSkillEffects(0);
  Player.HP = hp;
  SaveState.SaveRecord = PackSaveRecord();
  RefreshSkillEffects(1);
  Player.HP = hp;
  if (packOnly) return true;
  if (!StoreSaveRecord()) return false;
  if (!WriteScratchpadFile()) {
    LogError("The game could not be saved");
    return false;
  }
  return true;
}

SaveSummary SummariseSaveRecord(const SaveRecordWords& words) {
  return {words[kWordChapter], words[kWordPlace], words[kWordVarnos]};
}

int32_t LoadGame() {
  SaveRecordWords w{};
  for (int32_t k = 0; k < kSaveRecordWords; ++k) w[k] = ReadWordBE(kSaveRecordOffset + 4 * k);
  UnpackSaveRecord(w);
  const int32_t repairs = RepairLoadedState();
  Player.Facing = 3;
  RefreshSkillEffects(2);
  return repairs;
}

void PutNewGameState() {
  // The old bonus comes off with the old counts before the maximum HP is replaced.
  RefreshSkillEffects(0);
  Items.EquippedCount = 0;
  Items.EquippedSkills.fill(0);
  // The skill bookkeeping follows the emptied list, so no slot stays taken by a skill that is
  // no longer equipped.
  Items.SkillCells.fill(0);
  Items.SkillSlotFlags.fill(0);
  Items.SkillCostTotals.fill(0);
  Items.UsedCapacity = 0;

  World.FieldBackdrop = {155, 255, 210};
  Player.CurrentArea = 0;
  Player.PlayerX = 40;
  Player.PlayerY = 60;
  Player.MaxHP = kNewGameMaxHp;
  Player.HP = kNewGameMaxHp;
  Player.Varnos = 0;
  Player.Skorlets = 0;
  Player.FullEnergy = 1;
  Player.NaviMemory = 4;
  Chips.FolderIndex = 0;
  Chips.FoldersOwned = 1;
  Scene.ReturnMode = kModeLocationHub;
  Progress.MusicNumber = -1;
  for (auto& item : Items.ItemTable) item &= 0xFFFF;
  RebuildOwnedItems();
  for (auto& folder : Chips.Folder) {
    folder = FolderRecord{};
    folder.Entries = kDefaultFolder;
    folder.Undrawn = kFolderSize;
  }
  for (auto& entry : Chips.ChipEntryTable) entry &= 0xFFFF;
  Chips.PackListLength = 0;
  Player.CurrentPlace = 0;
  Progress.CurrentRequest = 0;
  Progress.RequestBoardIds.fill(0);
  Progress.RequestBoardCount = 0;
  Progress.ChapterCounter = 1;
  Progress.ChapterMarker = -1;
  for (int32_t flag : {0, 1, 11}) Progress.PlaceFlags[flag] = 0;
  Progress.RequestStep = 0;       // place flag 12
  Progress.RequestCompleted = 0;  // place flag 9
  Progress.SeriesScore = 0;
  Progress.SpareWord = 0;
  for (int32_t k = 0; k < kHeaderMarkerCount; ++k) {
    Store.ScratchpadHeader[kHeaderEndingMarker + k] = 0;
  }
  World.WaveTable[0].fill(0);
  for (const auto& step : NewGameSteps()) step();
  RefreshSkillEffects(1);
}

bool ResetGame() {
  Player.Facing = 3;
  PutNewGameState();
  return SaveGame(false);
}

void AddNewGameStep(std::function<void()> step) {
  NewGameSteps().push_back(std::move(step));
}

void ClearNewGameSteps() {
  NewGameSteps().clear();
}

}  // namespace vyr
