// The save record: every packing survives a save and a load within its range and cuts values
// outside it, hostile records are repaired on load, failed writes are reported, and the new
// game is what a new game should be.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "handset_files.h"
#include "host/state_dump.h"
#include "resources/save_record.h"
#include "resources/skill_effects.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;

// The tables the boot sequence decodes, in a simple form: entry e names chip e % 213 with code
// e % 27; item k is kind k / 5, variant k % 5; kinds 23..28 add 10 * (kind - 22) HP.
void InstallTables() {
  for (int32_t e = 0; e < kChipEntryTableSize; ++e) {
    Chips.ChipEntryTable[e] = (e % kChipDataCount) << 8 | e % 27;
  }
  for (int32_t k = 0; k < kItemCount; ++k) Items.ItemTable[k] = k / 5 | (k % 5) << 8;
  for (int32_t k = kSkillHpFirst; k <= kSkillHpLast; ++k) {
    BootTables.ItemNames[k].Amount = 10 * (k - 22);
  }
}

void ResetAll() {
  ResetGameState();
  ResetSkillEffects();
  ResetSceneControl();
  ResetSaveRecordState();
  Store.ScratchpadHeader.fill(0);
  InstallTables();
}

class SaveRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::TempDir();
    saved_ = DataDir();
    SetDataDir(dir_);
    ResetScratchpadStore();
    Store.Scratchpad.assign(size_t(kMinImageSize), 0);
    test::WriteFile(sp(), test::SpFile(Store.Scratchpad));
    ResetAll();
  }
  void TearDown() override {
    SetSaveWriteHook(nullptr);
    SetDataDir(saved_);
    ResetScratchpadStore();
    ResetAll();
  }
  fs::path sp() const { return dir_ / "Vyr.sp"; }
  // Saves, forgets everything but the decoded tables and the image, and loads again.
  int32_t SaveAndReload() {
    EXPECT_TRUE(SaveGame(false));
    const auto image = Store.Scratchpad;
    const auto header = Store.ScratchpadHeader;
    ResetAll();
    Store.Scratchpad = image;
    Store.ScratchpadHeader = header;
    for (int32_t k = 58; k <= 63; ++k) Store.ScratchpadHeader[k] = 0;
    Store.ScratchpadHeader[75] = 0;
    return LoadGame();
  }
  fs::path dir_, saved_;
};

// A random game state with every value inside the range its word holds and, for the values
// used as indices, inside their tables.
void RandomState(std::mt19937& rng) {
  auto any = [&] { return int32_t(rng()); };
  auto in = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  Player.CurrentArea = in(0, kAreaCount - 1);
  Player.PlayerX = in(kPlayerMinX, kPlayerMaxX);
  Player.PlayerY = in(kPlayerMinY, kPlayerMaxY);
  Player.CurrentPlace = in(0, kPlaceCount - 1);
  Player.MaxHP = in(kNewGameMaxHp, kMaxHpLimit);
  Player.HP = in(1, 3000);
  Player.Varnos = in(0, INT32_MAX);
  Player.Skorlets = in(0, INT32_MAX);
  Player.FullEnergy = in(0, 9);
  Player.NaviMemory = any();
  Player.NaviPalette = in(0, kPaletteSetCount - 1);
  Scene.ReturnMode = in(0, 1) ? kModeField : kModeLocationHub;
  Chips.FoldersOwned = in(1, 3);
  Chips.FolderIndex = in(0, Chips.FoldersOwned - 1);
  Chips.PackListLength = in(0, kChipEntryTableSize);
  Chips.LibraryCounts = {any(), any(), in(0, 100000), in(0, 255)};
  for (int32_t c = 0; c < kLibraryFlagCount; ++c) Chips.LibrarySeen[c] = in(0, 1);
  for (int32_t f = 0; f < kFolderRecordCount; ++f) {
    for (auto& e : Chips.Folder[f].Entries) e = in(0, kChipEntryCount - 1);
    if (f < kMaxFoldersOwned) {
      Chips.Folder[f].RegularFlag = in(0, 1);
      Chips.Folder[f].RegularPlace = in(0, kFolderSize - 1);
    }
  }
  for (auto& e : Chips.ChipEntryTable) e = (e & 0xFFFF) | in(0, 255) << 16;
  for (auto& e : Items.ItemTable) e = (e & 0xFFFF) | in(0, 255) << 16;
  Items.OwnedItemCount = in(0, kItemCount);
  for (auto& c : Items.SkillCells)
    c = in(0, 1) * (in(1, kSkillSlotCount) << 8 | in(0, kItemCount - 1));
  Items.EquippedCount = in(0, kSkillSlotCount);
  for (auto& s : Items.EquippedSkills) s = in(0, kItemCount - 1);
  for (auto& t : Items.SkillCostTotals) t = any();
  for (auto& f : Items.SkillSlotFlags) f = any();
  Items.UsedCapacity = in(0, kSkillSlotCount);
  Items.SkillCapacity = in(0, kSkillSlotCount);
  Progress.ChapterCounter = in(1, 8);
  Progress.ChapterMarker = any();
  Progress.MusicNumber = in(-1, 10);
  Progress.MailCount = in(0, kMailCount);
  Progress.MailReadFlags = any();
  Progress.AreasOpen = any();
  Progress.ScenarioStep = any();
  Progress.RequestStep = any();
  Progress.RequestCompleted = any();
  Progress.CurrentRequest = in(0, kRequestCount);
  Progress.RequestBoardCount = in(0, kRequestBoardSize);
  for (auto& id : Progress.RequestBoardIds) id = in(0, kRequestCount);
  Progress.ClearedRequests = {uint32_t(rng()), uint32_t(rng())};
  for (auto& c : Progress.ProgressCounters) c = in(0, 3);
  Progress.SpareWord = any();
  for (auto& area : World.PickUpStates) {
    for (auto& s : area) s = in(0, 1);
  }
  for (auto& area : World.DoorStates) {
    for (auto& s : area) s = in(0, 3);
  }
  for (auto& area : World.EventPointStates) {
    for (auto& s : area) s = in(0, 3);
  }
  for (auto& place : World.PersonSlotStates) {
    for (auto& s : place) s = in(0, 255);
  }
  for (auto& c : World.DestinationCounts) c = in(0, 255);
  for (auto& c : World.JackInCounts) c = in(0, 255);
  for (auto& shop : World.ShopStock) {
    for (auto& s : shop) s = in(0, 255);
  }
  for (auto& row : World.WaveTable) {
    for (int32_t k = 0; k < 10; ++k) row[k] = any();
  }
  for (int32_t k = 58; k <= 63; ++k) Store.ScratchpadHeader[k] = in(0, 15);
  Store.ScratchpadHeader[75] = any();
  Store.ScratchpadHeader[53] = in(0, 3);
  Store.ScratchpadHeader[70] = in(0, 1);
}

// The fields the record does not hold: the folder check's counters and the battle fields.
void ForgetUnsaved(ChipStateRecord& chips) {
  for (auto& folder : chips.Folder) {
    FolderRecord kept;
    kept.Entries = folder.Entries;
    kept.RegularFlag = folder.RegularFlag;
    kept.RegularPlace = folder.RegularPlace;
    folder = kept;
  }
}

TEST_F(SaveRecordTest, RandomStatesSurviveSaveAndLoad) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    ResetAll();
    RandomState(rng);
    // The in-memory state the game would hold: skill bonus on, HP settled.
    RefreshSkillEffects(2);
    Player.Facing = 3;
    const auto player = Player;
    const auto progress = Progress;
    auto chips = Chips;
    const auto items = Items;
    const auto world = World;
    const auto skills = Skills;
    const auto header = Store.ScratchpadHeader;
    const int32_t returnMode = Scene.ReturnMode;

    EXPECT_EQ(SaveAndReload(), 0);
    EXPECT_TRUE(Player == player);
    EXPECT_EQ(Player.MaxHP, player.MaxHP);
    EXPECT_EQ(Player.HP, player.HP);
    EXPECT_TRUE(Progress == progress);
    ForgetUnsaved(chips);
    ForgetUnsaved(Chips);
    EXPECT_TRUE(Chips == chips);
    EXPECT_TRUE(Items == items);
    EXPECT_TRUE(World == world);
    EXPECT_EQ(Skills.SkillCounts, skills.SkillCounts);
    EXPECT_EQ(Scene.ReturnMode, returnMode);
    for (int32_t k : {53, 58, 59, 60, 61, 62, 63, 70, 75})
      EXPECT_EQ(Store.ScratchpadHeader[k], header[k]) << k;
  }
}

TEST_F(SaveRecordTest, ValuesOutsideAPackingAreCut) {
  ResetGame();
  Chips.LibrarySeen[31] = 1;     // only bit 31 of the first flag word
  World.PickUpStates[5][2] = 2;  // one bit kept
  World.DoorStates[71][1] = 3;   // two bits kept
  World.EventPointStates[0][3] = 3;
  World.DoorStates[3][0] = 6;  // 110b: 2 survives
  Chips.Folder[1].Entries[7] = 0x10000 + 300;
  Chips.ChipEntryTable[511] = (Chips.ChipEntryTable[511] & 0xFFFF) | 0x1FF << 16;
  Items.ItemTable[147] = 260 << 16;  // beyond the 145 items, still in the record's run
  World.ShopStock[7][11] = 300;
  Progress.ProgressCounters[11] = 5;
  Store.ScratchpadHeader[63] = 17;
  Chips.Folder[2].RegularFlag = 4;   // any non-zero flag is one bit
  Chips.Folder[3].RegularPlace = 9;  // folder 3 keeps no regular chip
  SaveAndReload();

  EXPECT_EQ(ReadWordBE(kSaveRecordOffset + 4 * 21), int32_t(0x80000000u));
  EXPECT_EQ(Chips.LibrarySeen[31], 1);
  EXPECT_EQ(Chips.LibrarySeen[30], 0);
  EXPECT_EQ(World.PickUpStates[5][2], 0);
  EXPECT_EQ(World.DoorStates[71][1], 3);
  EXPECT_EQ(World.EventPointStates[0][3], 3);
  EXPECT_EQ(World.DoorStates[3][0], 2);
  EXPECT_EQ(Chips.Folder[1].Entries[7], 300);
  EXPECT_EQ(Chips.ChipEntryTable[511] >> 16, 0xFF);
  EXPECT_EQ(Chips.ChipEntryTable[511] & 0xFFFF, (511 % kChipDataCount) << 8 | 511 % 27);
  EXPECT_EQ(Items.ItemTable[147] >> 16, 4);
  EXPECT_EQ(World.ShopStock[7][11], 300 & 0xFF);
  EXPECT_EQ(Progress.ProgressCounters[11], 1);
  EXPECT_EQ(Store.ScratchpadHeader[63], 1);
  EXPECT_EQ(Chips.Folder[2].RegularFlag, 1);
  EXPECT_EQ(Chips.Folder[3].RegularPlace, 0);
}

TEST_F(SaveRecordTest, RecordIsBigEndianAtOffset300InTheFile) {
  ResetGame();
  Player.PlayerX = 0x0102;
  Player.Varnos = 0x0A0B0C;
  ASSERT_TRUE(SaveGame(false));
  const std::string file = test::ReadFile(sp());
  ASSERT_EQ(file.size(), size_t(kFileHeaderSize + kMinImageSize));
  const auto byte = [&](int32_t imageOffset) {
    return uint8_t(file[kFileHeaderSize + imageOffset]);
  };
  EXPECT_EQ(byte(304 + 2), 0x01);
  EXPECT_EQ(byte(304 + 3), 0x02);
  EXPECT_EQ(byte(320 + 1), 0x0A);
  EXPECT_EQ(byte(320 + 3), 0x0C);
  // Word 16 holds the scene the game resumes in.
  EXPECT_EQ(byte(300 + 4 * 16 + 3), kModeLocationHub);
}

TEST_F(SaveRecordTest, SavedMaximumHpCarriesNoSkillBonus) {
  ResetGame();
  Player.MaxHP = 200;
  Player.HP = 200;
  Items.EquippedSkills[0] = 5 * 23;  // kind 23: +10
  Items.EquippedSkills[1] = 5 * 28;  // kind 28: +60
  Items.EquippedCount = 2;
  Scene.ReturnMode = kModeField;
  RefreshSkillEffects(1);
  ASSERT_EQ(Player.MaxHP, 270);
  Player.HP = 120;
  ASSERT_TRUE(SaveGame(false));
  EXPECT_EQ(ReadWordBE(kSaveRecordOffset + 4 * 3), 200);
  EXPECT_EQ(ReadWordBE(kSaveRecordOffset + 4 * 4), 120);
  EXPECT_EQ(Player.MaxHP, 270);  // the bonus is back on after the save
  EXPECT_EQ(Player.HP, 120);
  SaveAndReload();
  EXPECT_EQ(Player.MaxHP, 270);
  EXPECT_EQ(Player.HP, 120);  // kept in the field
  Scene.ReturnMode = kModeLocationHub;
  SaveAndReload();
  EXPECT_EQ(Player.HP, 270);  // full anywhere else
}

TEST_F(SaveRecordTest, HalvedMaximumHpOfOneStaysOne) {
  // What the load's repair leaves of a damaged maximum, with the halving skill equipped.
  ResetGame();
  Player.MaxHP = Player.HP = 1;
  Items.EquippedSkills[0] = 5 * kSkillHalfHp;
  Items.EquippedCount = 1;
  ASSERT_TRUE(SaveGame(false));
  LoadGame();
  EXPECT_EQ(Player.MaxHP, 1);
  ASSERT_TRUE(SaveGame(false));
  EXPECT_EQ(LoadGame(), 0) << "a repaired state saved again needs no repair";
  EXPECT_EQ(Player.MaxHP, 1);
}

TEST_F(SaveRecordTest, NewGameState) {
  Player.MaxHP = 640;
  Player.Varnos = 5000;
  Chips.FoldersOwned = 3;
  Chips.FolderIndex = 2;
  Chips.ChipEntryTable[40] |= 9 << 16;
  Items.ItemTable[10] |= 3 << 16;
  Items.EquippedSkills[0] = 5 * 23;
  Items.EquippedCount = 1;
  Items.SkillCells[0] = 1 << 8 | 5 * 23;
  Items.SkillSlotFlags[0] = 1;
  Items.SkillCostTotals[0] = 1;
  Items.UsedCapacity = 1;
  Items.SkillCapacity = 6;
  RefreshSkillEffects(1);
  Progress.RequestBoardIds[0] = 5;
  Progress.RequestBoardCount = 1;
  World.WaveTable[0][3] = 300;
  World.WaveTable[1][3] = 301;
  Store.ScratchpadHeader[58] = 1;
  Progress.SpareWord = 7;
  Progress.SeriesScore = 900;
  Progress.PlaceFlags[11] = 1;
  Progress.RequestStep = 3;  // place flag 12
  Player.Facing = 0;

  ASSERT_TRUE(ResetGame());
  const auto check = [] {
    EXPECT_EQ(Player.Facing, 3);
    EXPECT_EQ(Player.CurrentArea, 0);
    EXPECT_EQ(Player.PlayerX, 40);
    EXPECT_EQ(Player.PlayerY, 60);
    EXPECT_EQ(Player.MaxHP, 100);
    EXPECT_EQ(Player.HP, 100);
    EXPECT_EQ(Player.Varnos, 0);
    EXPECT_EQ(Player.FullEnergy, 1);
    EXPECT_EQ(Player.NaviMemory, 4);
    EXPECT_EQ(Chips.FoldersOwned, 1);
    EXPECT_EQ(Chips.FolderIndex, 0);
    EXPECT_EQ(Scene.ReturnMode, kModeLocationHub);
    EXPECT_EQ(Progress.MusicNumber, -1);
    EXPECT_EQ(Progress.ChapterCounter, 1);
    EXPECT_EQ(Progress.ChapterMarker, -1);
    EXPECT_EQ(Progress.RequestBoardCount, 0);
    EXPECT_EQ(Progress.RequestBoardIds[0], 0);
    EXPECT_EQ(Chips.ChipEntryTable[40] >> 16, 0);
    EXPECT_EQ(Chips.ChipEntryTable[40] & 0xFFFF, 40 << 8 | 40 % 27);
    EXPECT_EQ(Items.ItemTable[10] >> 16, 0);
    EXPECT_EQ(Items.OwnedItemCount, 0);
    EXPECT_EQ(Items.EquippedCount, 0);
    // The bookkeeping of the emptied skill list goes with it; the capacity is kept.
    EXPECT_EQ(Items.EquippedSkills, (std::array<int32_t, kSkillSlotCount>{}));
    EXPECT_EQ(Items.SkillCells, (std::array<int32_t, kSkillSlotCount>{}));
    EXPECT_EQ(Items.SkillSlotFlags, (std::array<int32_t, kSkillSlotCount>{}));
    EXPECT_EQ(Items.SkillCostTotals, (std::array<int32_t, kSkillVariantCount>{}));
    EXPECT_EQ(Items.UsedCapacity, 0);
    EXPECT_EQ(Items.SkillCapacity, 6);
    for (const auto& folder : Chips.Folder) EXPECT_EQ(folder.Entries, kDefaultFolder);
    EXPECT_EQ(World.WaveTable[0][3], 0);
    EXPECT_EQ(World.WaveTable[1][3], 301);
    EXPECT_EQ(Store.ScratchpadHeader[58], 0);
    EXPECT_EQ(Progress.SpareWord, 0);
    EXPECT_EQ(Progress.SeriesScore, 0);
    EXPECT_EQ(Progress.PlaceFlags[11], 0);
    EXPECT_EQ(Progress.RequestStep, 0);
    EXPECT_EQ(Skills.SkillCounts[23], 0);
  };
  check();
  EXPECT_EQ(Chips.Folder[0].Undrawn, 30);
  EXPECT_EQ(World.FieldBackdrop, (std::array<int32_t, 3>{155, 255, 210}));
  // What was written is the new game.
  EXPECT_EQ(SaveAndReload(), 0);
  check();
}

TEST_F(SaveRecordTest, NewGameStepsRunBeforeTheSkillRefresh) {
  // An old game at the new game's maximum HP with a +20 HP skill on.
  Player.MaxHP = kNewGameMaxHp;
  Player.HP = kNewGameMaxHp;
  Items.EquippedSkills[0] = 5 * 24;
  Items.EquippedCount = 1;
  RefreshSkillEffects(1);
  ASSERT_EQ(Player.MaxHP, 120);
  // The step sees the new game with the old skill taken off, and equips a +10 HP skill that
  // the refresh after it must count.
  int32_t ran = 0;
  AddNewGameStep([&] {
    ++ran;
    EXPECT_EQ(Player.MaxHP, 100);
    EXPECT_EQ(Skills.SkillCounts[24], 0);
    Items.EquippedSkills[0] = 5 * 23;
    Items.EquippedCount = 1;
  });
  ASSERT_TRUE(ResetGame());
  ClearNewGameSteps();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Skills.SkillCounts[23], 1);
  EXPECT_EQ(Player.MaxHP, 110);
  EXPECT_EQ(Player.HP, 110);
  // What was saved is the base without the bonus, which the load adds again.
  EXPECT_EQ(SaveAndReload(), 0);
  EXPECT_EQ(Player.MaxHP, 110);
}

// One hostile record word (or header word) and the value the load must end up with.
struct HostileCase {
  const char* what;
  int32_t word;  // record word, or -1 - header word
  int32_t value;
  std::function<int32_t()> read;
  int32_t expected;
};

TEST_F(SaveRecordTest, LoadMovesValuesPastTheirTablesToTheNearestSafeValue) {
  const std::vector<HostileCase> cases = {
      {"area too high", 0, 69, [] { return Player.CurrentArea; }, 68},
      {"area negative", 0, -1, [] { return Player.CurrentArea; }, 0},
      {"x kept with a bad area", 0, 500, [] { return Player.PlayerX; }, 100},
      {"x", 1, 5000, [] { return Player.PlayerX; }, kPlayerMaxX},
      {"y", 2, -3, [] { return Player.PlayerY; }, kPlayerMinY},
      {"max HP zero", 3, 0, [] { return Player.MaxHP; }, 1},
      {"max HP huge", 3, 1 << 30, [] { return Player.MaxHP; }, kMaxHpLimit},
      {"HP negative", 4, -5, [] { return Player.HP; }, 1},
      {"Varnos negative", 5, -1, [] { return Player.Varnos; }, 0},
      {"Skorlets negative", 6, INT32_MIN, [] { return Player.Skorlets; }, 0},
      {"FullEnergy", 7, 10, [] { return Player.FullEnergy; }, 9},
      {"folder index past those owned", 8, 1, [] { return Chips.FolderIndex; }, 0},
      {"folders owned", 9, 7, [] { return Chips.FoldersOwned; }, 3},
      {"pack list length", 11, 9999, [] { return Chips.PackListLength; }, kChipEntryTableSize},
      {"mail count", 15, 19, [] { return Progress.MailCount; }, 18},
      {"return mode battle", 16, 1, [] { return Scene.ReturnMode; }, 5},
      {"return mode menu", 16, 4, [] { return Scene.ReturnMode; }, 5},
      {"music", 18, 11, [] { return Progress.MusicNumber; }, 10},
      {"owned-item count", 19, 146, [] { return Items.OwnedItemCount; }, kItemCount},
      {"folder entry", 28, 512, [] { return Chips.Folder[0].Entries[0]; }, 511},
      {"folder entry high half", 87, int32_t(0xFFFF0000u),
       [] { return Chips.Folder[3].Entries[29]; }, 511},
      {"skill cell slot", 253, 13 << 8, [] { return Items.SkillCells[0]; }, 0},
      {"skill cell item", 264, 256 + 145, [] { return Items.SkillCells[11]; }, 0},
      {"palette set", 282, 98, [] { return Player.NaviPalette; }, 97},
      {"equipped count", 283, 13, [] { return Items.EquippedCount; }, 12},
      {"skill capacity", 285, -1, [] { return Items.SkillCapacity; }, 0},
      {"current place", 354, 20, [] { return Player.CurrentPlace; }, 19},
      {"chapter zero", 355, 0, [] { return Progress.ChapterCounter; }, 1},
      {"chapter nine", 355, 9, [] { return Progress.ChapterCounter; }, 8},
      {"completed request", 360, 64, [] { return Progress.CurrentRequest; }, 63},
      {"board count", 361, 11, [] { return Progress.RequestBoardCount; }, 10},
      {"board id", 371, -2, [] { return Progress.RequestBoardIds[9]; }, 0},
      {"regular place", 421, 30, [] { return Chips.Folder[2].RegularPlace; }, 29},
      {"sound level", -1 - 53, 4, [] { return Store.ScratchpadHeader[53]; }, 0},
      {"Buster MAX", -1 - 70, 2, [] { return Store.ScratchpadHeader[70]; }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetAll();
    ASSERT_TRUE(ResetGame());
    // A game saved in the field away from the start, so that the repairs are visible.
    Player.PlayerX = 100;
    Player.PlayerY = 100;
    Scene.ReturnMode = kModeField;
    ASSERT_TRUE(SaveGame(false));
    ASSERT_EQ(LoadGame(), 0);
    if (c.word >= 0) {
      WriteWordBE(kSaveRecordOffset + 4 * c.word, c.value);
    } else {
      Store.ScratchpadHeader[-1 - c.word] = c.value;
    }
    EXPECT_GE(LoadGame(), 1);
    EXPECT_EQ(c.read(), c.expected);
  }
}

// One record word per packing, at the largest or smallest value the game can hold there (the
// table's ends for the words used as indices).
SaveRecordWords ExtremeRecord(bool largest) {
  SaveRecordWords w{};
  const int32_t any = largest ? INT32_MAX : INT32_MIN;
  const int32_t full = largest ? -1 : 0;  // every flag, pair, byte and two-bit element
  auto set = [&](int32_t first, int32_t count, int32_t value) {
    for (int32_t k = first; k < first + count; ++k) w[size_t(k)] = value;
  };
  auto pick = [&](int32_t hi, int32_t lo) { return largest ? hi : lo; };
  w[0] = pick(kAreaCount - 1, 0);
  w[1] = pick(kPlayerMaxX, kPlayerMinX);
  w[2] = pick(kPlayerMaxY, kPlayerMinY);
  w[3] = pick(kMaxHpLimit, 1);
  w[4] = pick(kMaxHpLimit, 1);  // the field keeps an HP up to the maximum
  w[5] = pick(INT32_MAX, 0);
  w[6] = pick(INT32_MAX, 0);
  w[7] = pick(9, 0);
  w[8] = pick(2, 0);
  w[9] = pick(3, 1);
  w[10] = any;
  w[11] = pick(kChipEntryTableSize, 0);
  w[12] = any;
  w[13] = any;
  w[14] = any;  // giga counter in the top 24 bits, program advance in the low 8
  w[15] = pick(kMailCount, 0);
  w[16] = pick(kModeField, kModeLocationHub);
  w[17] = any;
  w[18] = pick(10, -1);
  w[19] = pick(kItemCount, 0);
  w[20] = any;
  set(21, 7, full);
  set(28, 60, largest ? 511 << 16 | 511 : 0);
  set(88, 165, full);  // chip and item counts
  // Twelve copies of item 144 (kind 28) fill the twelve cells of slot 12.
  set(253, 12, pick(12 << 8 | 144, 0));
  set(265, 12, pick(144, 0));
  set(277, 5, any);
  w[282] = pick(kPaletteSetCount - 1, 0);
  w[283] = pick(kSkillSlotCount, 0);
  w[284] = pick(kSkillSlotCount, 0);
  w[285] = pick(kSkillSlotCount, 0);
  set(286, 67, full);  // person slots, destination and jack-in counts, pick-up, door and
                       // event-point states
  w[353] = any;
  w[354] = pick(kPlaceCount - 1, 0);
  w[355] = pick(8, 1);
  set(356, 4, any);
  w[360] = pick(kRequestCount, 0);
  w[361] = pick(kRequestBoardSize, 0);
  set(362, 10, pick(kRequestCount, 0));
  set(372, 21, any);
  w[393] = pick(0xFFFFFF, 0);  // twelve two-bit counters
  w[394] = pick(0xFFFFFF, 0);  // six four-bit markers
  set(395, 24, full);
  set(419, 3, pick(kFolderSize - 1, 0));
  w[422] = pick(7, 0);
  set(423, 2, largest ? -1 : INT32_MIN);
  set(425, 12, any);
  return w;
}

TEST_F(SaveRecordTest, EveryWordRoundTripsAtItsLargestAndSmallestValue) {
  for (bool largest : {true, false}) {
    SCOPED_TRACE(largest ? "largest" : "smallest");
    ResetAll();
    const SaveRecordWords words = ExtremeRecord(largest);
    for (int32_t k = 0; k < kSaveRecordWords; ++k) {
      WriteWordBE(kSaveRecordOffset + 4 * k, words[size_t(k)]);
    }
    EXPECT_EQ(LoadGame(), 0);
    ASSERT_TRUE(SaveGame(false));
    for (int32_t k = 0; k < kSaveRecordWords; ++k) {
      EXPECT_EQ(ReadWordBE(kSaveRecordOffset + 4 * k), words[size_t(k)]) << "word " << k;
    }
  }
}

TEST_F(SaveRecordTest, ValuesTheGameProducesSurviveLoadAndSave) {
  // Money past the battle cap (scripts add without one), a destination count a script raised
  // past the place's list, and a person state a request wrote.
  ASSERT_TRUE(ResetGame());
  WriteWordBE(kSaveRecordOffset + 4 * 5, 10099950);
  WriteWordBE(kSaveRecordOffset + 4 * 307, 6);
  WriteWordBE(kSaveRecordOffset + 4 * 286, 7);
  EXPECT_EQ(LoadGame(), 0);
  EXPECT_EQ(Player.Varnos, 10099950);
  EXPECT_EQ(World.DestinationCounts[0], 6);
  EXPECT_EQ(World.PersonSlotStates[0][0], 7);
  EXPECT_EQ(SaveAndReload(), 0);
  EXPECT_EQ(Player.Varnos, 10099950);
  EXPECT_EQ(World.DestinationCounts[0], 6);
  EXPECT_EQ(World.PersonSlotStates[0][0], 7);
  EXPECT_EQ(ReadWordBE(kSaveRecordOffset + 4 * 5), 10099950);
}

TEST_F(SaveRecordTest, OneBadEquippedSkillIsDroppedAndTheBookkeepingFollows) {
  ResetGame();
  // Three skills in slots 1 to 3: item 80 (kind 16, variant 0) in two cells, item 200 (past
  // the table) in three, item 86 (kind 17, variant 1) in one.
  const int32_t cells[kSkillSlotCount] = {1 << 8 | 80,  2 << 8 | 200, 1 << 8 | 80,
                                          2 << 8 | 200, 2 << 8 | 200, 3 << 8 | 86};
  for (int32_t k = 0; k < kSkillSlotCount; ++k) {
    WriteWordBE(kSaveRecordOffset + 4 * (253 + k), cells[k]);
    WriteWordBE(kSaveRecordOffset + 4 * (425 + k), k < 3 ? 1 : 0);
  }
  WriteWordBE(kSaveRecordOffset + 4 * 265, 80);
  WriteWordBE(kSaveRecordOffset + 4 * 266, 200);
  WriteWordBE(kSaveRecordOffset + 4 * 267, 86);
  WriteWordBE(kSaveRecordOffset + 4 * 283, 3);
  WriteWordBE(kSaveRecordOffset + 4 * 277, 5);  // variant 0: five cells
  WriteWordBE(kSaveRecordOffset + 4 * 278, 1);
  WriteWordBE(kSaveRecordOffset + 4 * 284, 6);
  WriteWordBE(kSaveRecordOffset + 4 * 285, 12);
  EXPECT_EQ(LoadGame(), 2);  // the entry dropped and the bookkeeping rebuilt
  EXPECT_EQ(Items.EquippedCount, 2);
  EXPECT_EQ(Items.EquippedSkills[0], 80);
  EXPECT_EQ(Items.EquippedSkills[1], 86);
  EXPECT_EQ(Items.EquippedSkills[2], 0);
  EXPECT_EQ(Skills.AttackLevel, 2);
  EXPECT_EQ(Skills.ChargeLevel, 2);
  const std::array<int32_t, kSkillSlotCount> keptCells = {1 << 8 | 80, 0, 1 << 8 | 80,
                                                          0,           0, 3 << 8 | 86};
  EXPECT_EQ(Items.SkillCells, keptCells);
  EXPECT_EQ(Items.SkillSlotFlags, (std::array<int32_t, kSkillSlotCount>{1, 0, 1}));
  EXPECT_EQ(Items.SkillCostTotals, (std::array<int32_t, kSkillVariantCount>{2, 1, 0, 0, 0}));
  EXPECT_EQ(Items.UsedCapacity, 3);
  // The capacity left is exactly the free cells, so skills fit up to the limit of 12.
  const auto freeCells = std::count(Items.SkillCells.begin(), Items.SkillCells.end(), 0);
  EXPECT_EQ(Items.SkillCapacity - Items.UsedCapacity, freeCells);
  // What is saved again needs no repair.
  EXPECT_EQ(SaveAndReload(), 0);
  EXPECT_EQ(Items.UsedCapacity, 3);
  EXPECT_EQ(Items.EquippedCount, 2);
}

TEST_F(SaveRecordTest, AnyRecordLoadsIntoUsableState) {
  // Every word all ones, then alternating patterns: the load ends with values in range.
  for (uint32_t pattern : {0xFFFFFFFFu, 0xAAAAAAAAu, 0x80000000u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(pattern);
    ResetAll();
    for (int32_t k = 0; k < kSaveRecordWords; ++k) {
      WriteWordBE(kSaveRecordOffset + 4 * k, int32_t(pattern));
    }
    EXPECT_GT(LoadGame(), 0);
    EXPECT_GE(Player.CurrentArea, 0);
    EXPECT_LT(Player.CurrentArea, kAreaCount);
    EXPECT_LT(Player.CurrentPlace, kPlaceCount);
    EXPECT_LT(Chips.FolderIndex, Chips.FoldersOwned);
    EXPECT_GE(Player.MaxHP, 1);
    EXPECT_TRUE(Scene.ReturnMode == kModeField || Scene.ReturnMode == kModeLocationHub);
    EXPECT_LE(Items.EquippedCount, kSkillSlotCount);
    ASSERT_TRUE(SaveGame(false));
    EXPECT_EQ(LoadGame(), 0) << "a repaired state saved again needs no repair";
  }
}

TEST_F(SaveRecordTest, FailedWriteIsReported) {
  ResetGame();
  const std::string before = test::ReadFile(sp());
  Player.Varnos = 777;
  SetSaveWriteHook([](uint64_t, uint64_t) { return false; });
  EXPECT_FALSE(SaveGame(false));
  EXPECT_FALSE(ResetGame());
  SetSaveWriteHook(nullptr);
  EXPECT_EQ(test::ReadFile(sp()), before);
  // Packing alone writes nothing and succeeds.
  Player.Varnos = 778;
  EXPECT_TRUE(SaveGame(true));
  EXPECT_EQ(SaveState.SaveRecord[5], 778);
  EXPECT_EQ(test::ReadFile(sp()), before);
  // A missing file is a failure too, and so is an image too small for the record.
  fs::remove(sp());
  EXPECT_FALSE(SaveGame(false));
  test::WriteFile(sp(), before);
  Store.Scratchpad.resize(1000);
  EXPECT_FALSE(SaveGame(false));
}

TEST_F(SaveRecordTest, StateDumpShowsTheGameState) {
  ResetGame();
  Player.PlayerX = 123;
  Items.EquippedSkills[0] = 5 * 16;
  Items.EquippedCount = 1;
  RefreshSkillEffects(1);
  const auto j = DumpState();
  EXPECT_EQ(j["PlayerX"], 123);
  EXPECT_EQ(j["PlayerY"], 60);
  EXPECT_EQ(j["Facing"], 3);
  EXPECT_EQ(j["CurrentArea"], 0);
  EXPECT_EQ(j["CurrentPlace"], 0);
  EXPECT_EQ(j["HP"], 100);
  EXPECT_EQ(j["MaxHP"], 100);
  EXPECT_EQ(j["Varnos"], 0);
  EXPECT_EQ(j["Skorlets"], 0);
  EXPECT_EQ(j["ChapterCounter"], 1);
  EXPECT_EQ(j["ChapterMarker"], -1);
  EXPECT_EQ(j["TaskStatus"], 0);
  EXPECT_EQ(j["AttackLevel"], 2);
  EXPECT_EQ(j["ChargeLevel"], 1);
  EXPECT_EQ(j["MegaLimit"], 5);
  EXPECT_EQ(j["GigaLimit"], 1);
  EXPECT_EQ(j["SkillCounts"].size(), size_t(kItemKindCount));
  EXPECT_EQ(j["SkillCounts"][16], 1);
}

}  // namespace
}  // namespace vyr
