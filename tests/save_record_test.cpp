// The save record: every packing survives a save and a load within its range and cuts values
// outside it, hostile records are repaired on load, failed writes are reported, and the new
// game is what a new game should be.
#include <gtest/gtest.h>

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

// A random game state with every value inside the range its word holds and the range the
// load accepts.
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
  Player.Varnos = in(0, 9999999);
  Player.Skorlets = in(0, 9999999);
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
  for (auto& c : Items.SkillCells) c = in(0, kSkillSlotCount) << 8 | in(0, kItemCount - 1);
  Items.EquippedCount = in(0, kSkillSlotCount);
  for (auto& s : Items.EquippedSkills) s = in(0, kItemCount - 1);
  for (auto& t : Items.SkillCostTotals) t = any();
  for (auto& f : Items.SkillSlotFlags) f = any();
  Items.UsedCapacity = any();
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
    for (auto& s : place) s = in(0, 4);
  }
  for (auto& c : World.DestinationCounts) c = in(0, 5);
  for (auto& c : World.JackInCounts) c = in(0, 2);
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

TEST_F(SaveRecordTest, NewGameState) {
  Player.MaxHP = 640;
  Player.Varnos = 5000;
  Chips.FoldersOwned = 3;
  Chips.FolderIndex = 2;
  Chips.ChipEntryTable[40] |= 9 << 16;
  Items.ItemTable[10] |= 3 << 16;
  Items.EquippedSkills[0] = 5 * 23;
  Items.EquippedCount = 1;
  RefreshSkillEffects(1);
  Progress.RequestBoardIds[0] = 5;
  Progress.RequestBoardCount = 1;
  World.WaveTable[0][3] = 300;
  World.WaveTable[1][3] = 301;
  Store.ScratchpadHeader[58] = 1;
  Progress.SpareWord = 7;
  Progress.SeriesScore = 900;
  Progress.PlaceFlags[11] = 1;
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
    for (const auto& folder : Chips.Folder) EXPECT_EQ(folder.Entries, kDefaultFolder);
    EXPECT_EQ(World.WaveTable[0][3], 0);
    EXPECT_EQ(World.WaveTable[1][3], 301);
    EXPECT_EQ(Store.ScratchpadHeader[58], 0);
    EXPECT_EQ(Progress.SpareWord, 0);
    EXPECT_EQ(Progress.SeriesScore, 0);
    EXPECT_EQ(Progress.PlaceFlags[11], 0);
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
  // An old game with a +20 HP skill on.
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

TEST_F(SaveRecordTest, LoadRepairsValuesOutOfRange) {
  const std::vector<HostileCase> cases = {
      {"area too high", 0, 69, [] { return Player.CurrentArea; }, 0},
      {"area negative", 0, -1, [] { return Player.CurrentArea; }, 0},
      {"x with a bad area", 0, 500, [] { return Player.PlayerX; }, 40},
      {"x", 1, 5000, [] { return Player.PlayerX; }, 40},
      {"y", 2, -3, [] { return Player.PlayerY; }, 60},
      {"max HP zero", 3, 0, [] { return Player.MaxHP; }, 100},
      {"max HP huge", 3, 1 << 30, [] { return Player.MaxHP; }, 100},
      {"HP negative", 4, -5, [] { return Player.HP; }, 100},
      {"Varnos negative", 5, -1, [] { return Player.Varnos; }, 0},
      {"FullEnergy", 7, 10, [] { return Player.FullEnergy; }, 1},
      {"folder index past those owned", 8, 1, [] { return Chips.FolderIndex; }, 0},
      {"folders owned", 9, 7, [] { return Chips.FoldersOwned; }, 1},
      {"pack list length", 11, 9999, [] { return Chips.PackListLength; }, 0},
      {"mail count", 15, 19, [] { return Progress.MailCount; }, 0},
      {"return mode battle", 16, 1, [] { return Scene.ReturnMode; }, 5},
      {"return mode menu", 16, 4, [] { return Scene.ReturnMode; }, 5},
      {"music", 18, 11, [] { return Progress.MusicNumber; }, -1},
      {"owned-item count", 19, 146, [] { return Items.OwnedItemCount; }, 0},
      {"folder entry", 28, 510, [] { return Chips.Folder[0].Entries[0]; }, kDefaultFolder[0]},
      {"folder entry high half", 87, int32_t(0xFFFF0000u),
       [] { return Chips.Folder[3].Entries[29]; }, kDefaultFolder[29]},
      {"skill cell slot", 253, 13 << 8, [] { return Items.SkillCells[0]; }, 0},
      {"skill cell item", 264, 256 + 145, [] { return Items.SkillCells[11]; }, 0},
      {"palette set", 282, 98, [] { return Player.NaviPalette; }, 0},
      {"equipped count", 283, 13, [] { return Items.EquippedCount; }, 0},
      {"skill capacity", 285, -1, [] { return Items.SkillCapacity; }, 0},
      {"person slot", 286, 5, [] { return World.PersonSlotStates[0][0]; }, 0},
      {"destination count", 307, 6, [] { return World.DestinationCounts[0]; }, 0},
      {"jack-in count", 316, 3 << 24, [] { return World.JackInCounts[19]; }, 0},
      {"current place", 354, 20, [] { return Player.CurrentPlace; }, 0},
      {"chapter zero", 355, 0, [] { return Progress.ChapterCounter; }, 1},
      {"chapter nine", 355, 9, [] { return Progress.ChapterCounter; }, 1},
      {"completed request", 360, 64, [] { return Progress.CurrentRequest; }, 0},
      {"board count", 361, 11, [] { return Progress.RequestBoardCount; }, 0},
      {"board id", 371, -2, [] { return Progress.RequestBoardIds[9]; }, 0},
      {"regular place", 421, 30, [] { return Chips.Folder[2].RegularPlace; }, 0},
      {"sound level", -1 - 53, 4, [] { return Store.ScratchpadHeader[53]; }, 0},
      {"Buster MAX", -1 - 70, 2, [] { return Store.ScratchpadHeader[70]; }, 0},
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

TEST_F(SaveRecordTest, OneBadEquippedSkillEmptiesTheList) {
  ResetGame();
  WriteWordBE(kSaveRecordOffset + 4 * 283, 2);
  WriteWordBE(kSaveRecordOffset + 4 * 265, 5 * 16);
  WriteWordBE(kSaveRecordOffset + 4 * 266, 145);
  EXPECT_GE(LoadGame(), 1);
  EXPECT_EQ(Items.EquippedCount, 0);
  EXPECT_EQ(Skills.AttackLevel, 1);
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
