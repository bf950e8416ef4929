// The game state that several scenes share and that the save record carries: the player, the
// story progress, chips and folders, items and skills, and the per-area and per-place states.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vyr {

// Table sizes. Where the save record holds a longer run than the game uses, the table is sized
// to the record so that packing never leaves it.
inline constexpr int32_t kAreaCount = 69;        // field areas the game uses (0..68)
inline constexpr int32_t kAreaStateCount = 72;   // per-area state tables hold 72 areas
inline constexpr int32_t kPlaceCount = 20;       // real-world places 0..19
inline constexpr int32_t kPlaceStateCount = 21;  // person-slot states are kept for 21 places
inline constexpr int32_t kPickUpsPerArea = 4;
inline constexpr int32_t kDoorsPerArea = 2;
inline constexpr int32_t kEventPointsPerArea = 4;
inline constexpr int32_t kPersonSlotsPerPlace = 4;

inline constexpr int32_t kChipEntryCount = 510;      // entries decoded from the game data
inline constexpr int32_t kChipEntryTableSize = 512;  // entries the save record counts
inline constexpr int32_t kChipDataCount = 213;       // chip records decoded from the game data
inline constexpr int32_t kChipNumberCount = 256;     // chip numbers an entry can name (8 bits)
inline constexpr int32_t kFolderRecordCount = 4;
inline constexpr int32_t kFolderSize = 30;
inline constexpr int32_t kMaxFoldersOwned = 3;
inline constexpr int32_t kLibraryFlagCount = 224;  // chip numbers whose seen flag is saved

inline constexpr int32_t kItemCount = 145;      // item entries: 29 kinds in 5 variants
inline constexpr int32_t kItemTableSize = 148;  // entries the save record counts
inline constexpr int32_t kItemKindCount = 29;
inline constexpr int32_t kSkillSlotCount = 12;
inline constexpr int32_t kSkillVariantCount = 5;

inline constexpr int32_t kShopCount = 8;
inline constexpr int32_t kShopSlots = 12;
inline constexpr int32_t kWaveRows = 2;
inline constexpr int32_t kWaveEntries = 11;
inline constexpr int32_t kProgressCounterCount = 12;
inline constexpr int32_t kRequestBoardSize = 10;
inline constexpr int32_t kRequestCount = 63;
inline constexpr int32_t kMailCount = 18;
inline constexpr int32_t kPlaceFlagCount = 16;
inline constexpr int32_t kPaletteSetCount = 98;
inline constexpr int32_t kMaxHpLimit = 2000;
// A new game's maximum HP; nothing lowers the saved maximum below it.
inline constexpr int32_t kNewGameMaxHp = 100;

// Field positions the walking code can reach.
inline constexpr int32_t kPlayerMinX = 8, kPlayerMaxX = 711;
inline constexpr int32_t kPlayerMinY = 0, kPlayerMaxY = 709;

// The folder every new game starts with (chip-entry numbers, place by place).
inline constexpr std::array<int32_t, kFolderSize> kDefaultFolder = {
    2,   2,   3,  3,  28, 28, 28,  30,  30,  30,  36,  36,  152, 152, 152,
    156, 156, 94, 94, 95, 95, 338, 338, 385, 347, 347, 348, 348, 440, 440};

// The player and the things the status line shows.
struct PlayerRecord {
  int32_t PlayerX = 0, PlayerY = 0;  // pixels in the current area
  int32_t Facing = 3;                // 0 left, 1 up, 2 right, 3 down
  int32_t CurrentArea = 0;
  int32_t CurrentPlace = 0;
  int32_t HP = 0;
  int32_t MaxHP = 0;  // includes the skill bonus while the game runs
  int32_t Varnos = 0, Skorlets = 0;
  int32_t FullEnergy = 0;   // full-recovery items owned, 0..9
  int32_t NaviMemory = 0;   // regular-chip memory; reward kind 5 and data operation 12 raise it
  int32_t NaviPalette = 0;  // palette set applied to the navi's sheet after loading
  bool operator==(const PlayerRecord&) const = default;
};
extern PlayerRecord Player;
void ResetPlayer();

// Story, request and mail progress.
struct ProgressRecord {
  int32_t ChapterCounter = 0;  // last installed scenario, 1..8
  int32_t ChapterMarker = 0;   // negative: the chapter's opening is still to run
  int32_t MusicNumber = 0;     // the music number stored with the save
  int32_t MailCount = 0;       // e-mails delivered, at most 18
  int32_t MailReadFlags = 0;   // bit (count - 1 - i): e-mail i has been read
  int32_t AreasOpen = 0;
  int32_t ScenarioStep = 0;  // the scenario's step word (the story counter of the scripts)
  // The request's step word: the counter the scripts keep as place flag 12 (data operation 31,
  // conditions 10 and 12). Saved, and cleared whenever a request is installed or cleared.
  int32_t RequestStep = 0;
  int32_t RequestCompleted = 0;  // the current request is finished (place flag 9)
  int32_t CurrentRequest = 0;    // id of the current (or just completed) request, 0 none
  int32_t RequestBoardCount = 0;
  std::array<int32_t, kRequestBoardSize> RequestBoardIds{};
  // Request k is cleared when bit (k - 1) is set, counting from the top bit of word 0.
  std::array<uint32_t, 2> ClearedRequests{};
  std::array<int32_t, kProgressCounterCount> ProgressCounters{};  // 0..3 each
  int32_t SpareWord = 0;                                          // kept in the save record, no use
  int32_t SeriesScore = 0;
  // Scene flags scripts set and test; flag 9 is RequestCompleted and flag 12 RequestStep, not
  // kept here.
  std::array<int32_t, kPlaceFlagCount> PlaceFlags{};
  bool operator==(const ProgressRecord&) const = default;
};
extern ProgressRecord Progress;
void ResetProgress();

// One 30-chip folder. The word numbers are the layout other parts of the game name them by.
struct FolderRecord {
  std::array<int32_t, kFolderSize> Entries{};  // words 0..29: ChipEntryTable indices, 0 empty
  std::array<int32_t, kFolderSize> Drawn{};    // words 30..59: drawn this battle
  int32_t Undrawn = 0;                         // word 60: chips not yet drawn
  int32_t MegaCount = 0;                       // word 61
  int32_t GigaCount = 0;                       // word 62
  std::array<int32_t, kChipNumberCount> CopyCount{};  // words 63..: per chip number
  int32_t RegularFlag = 0;                            // word 773: the folder has a regular chip
  int32_t RegularPlace = 0;                           // word 774: its place 0..29
  bool operator==(const FolderRecord&) const = default;
};

// One decoded chip record, filled at boot; record k describes chip number k.
struct ChipDataRecord {
  int32_t Number = 0;
  int32_t Class = 0;  // 0..2 attacking, 3 other, 4 and 5 attack-plus
  int32_t Byte1 = 0;
  int32_t Attack = 0;
  int32_t Element = 0;
  int32_t LowNibble = 0;
  int32_t DescriptionMessage = 0;
  int32_t MemoryNeeded = 0;  // regular-chip memory needed
  int32_t Action = 0;
  std::string Name;  // UTF-8
  bool operator==(const ChipDataRecord&) const = default;
};

// Chips: the entry table with its pack counts, folders and the library.
struct ChipStateRecord {
  // Bits 0..7 code, 8..15 chip number, 16..23 copies in the pack.
  std::array<int32_t, kChipEntryTableSize> ChipEntryTable{};
  std::array<FolderRecord, kFolderRecordCount> Folder{};
  int32_t FolderIndex = 0;   // the folder used in battle
  int32_t FoldersOwned = 0;  // 1..3
  int32_t PackListLength = 0;
  // The terminal menu's pack list: the entries with copies in the pack, PackListLength long.
  std::array<int32_t, kChipEntryTableSize> PackList{};
  std::array<int32_t, kChipNumberCount> LibrarySeen{};
  // Standard, mega, giga and program-advance counters.
  std::array<int32_t, 4> LibraryCounts{};
  bool operator==(const ChipStateRecord&) const = default;
};
extern ChipStateRecord Chips;
void ResetChipState();

// One record of the item-name table, filled at boot; record k describes item kind k.
struct ItemNameRecord {
  int32_t Value = 0;   // times 50 is the tuning fee
  int32_t Amount = 0;  // maximum-HP bonus per equipped copy (kinds 23..28)
  int32_t Cost = 0;    // skill capacity one equipped copy takes; 0: the item is not a skill
  std::string Name;    // UTF-8
  bool operator==(const ItemNameRecord&) const = default;
};

// Items, and the navi's skills (skills are owned items put into the equipped list).
struct ItemStateRecord {
  // Bits 0..7 item kind, 8..15 variant, 16..23 count owned.
  std::array<int32_t, kItemTableSize> ItemTable{};
  std::array<int32_t, kItemCount> OwnedItems{};  // item-table indices with a non-zero count
  int32_t OwnedItemCount = 0;
  // Per capacity cell: 0 free, else 256 * slot number + item-table index.
  std::array<int32_t, kSkillSlotCount> SkillCells{};
  std::array<int32_t, kSkillSlotCount> EquippedSkills{};  // item-table indices, in list order
  int32_t EquippedCount = 0;
  std::array<int32_t, kSkillVariantCount> SkillCostTotals{};
  int32_t UsedCapacity = 0;
  int32_t SkillCapacity = 0;                              // at most 12
  std::array<int32_t, kSkillSlotCount> SkillSlotFlags{};  // 1 while a skill occupies slot k + 1
  bool operator==(const ItemStateRecord&) const = default;
};
extern ItemStateRecord Items;
void ResetItemState();

// The per-area object states of the field, the per-place states of the hub, shop stock and the
// battle-series table.
struct WorldStateRecord {
  std::array<std::array<int32_t, kPickUpsPerArea>, kAreaStateCount> PickUpStates{};  // 0 taken
  std::array<std::array<int32_t, kDoorsPerArea>, kAreaStateCount> DoorStates{};
  std::array<std::array<int32_t, kEventPointsPerArea>, kAreaStateCount> EventPointStates{};
  std::array<std::array<int32_t, kPersonSlotsPerPlace>, kPlaceStateCount> PersonSlotStates{};
  std::array<int32_t, kPlaceCount> DestinationCounts{};  // unlocked destinations per place
  std::array<int32_t, kPlaceCount> JackInCounts{};       // unlocked jack-in targets per place
  std::array<std::array<int32_t, kShopSlots>, kShopCount> ShopStock{};
  std::array<std::array<int32_t, kWaveEntries>, kWaveRows> WaveTable{};
  std::array<int32_t, 3> FieldBackdrop{};  // red, green, blue until an area is loaded
  // Random encounters: the current area's factor (an unsigned byte of the area data), the
  // steps walked since the last battle and the threshold they are compared with.
  int32_t EncounterFactor = 0;
  int32_t StepsWalked = 0;
  int32_t EncounterThreshold = 0;
  bool operator==(const WorldStateRecord&) const = default;
};
extern WorldStateRecord World;
void ResetWorldState();

// Every record above back to its power-on state.
void ResetGameState();

// The tables decoded from the game data at boot. They describe the game, not the player's
// progress, so a reset of the game state (a new game, a test's fresh start) leaves them.
struct BootTableRecord {
  // Sized to every chip number an entry can name; numbers past the decoded records stay zero.
  std::array<ChipDataRecord, kChipNumberCount> ChipData{};
  std::array<ItemNameRecord, kItemKindCount> ItemNames{};
  bool operator==(const BootTableRecord&) const = default;
};
extern BootTableRecord BootTables;
void ResetBootTables();

// Rebuilds the owned-item list from the item counts, in table order.
void RebuildOwnedItems();
// Rebuilds the terminal menu's pack list from the chip entry table.
void RebuildPackList();

}  // namespace vyr
