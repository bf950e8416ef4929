// The terminal menu on builder-made data: the folder rules and the editor's moves, the
// library, the full-recovery item, the three save questions, the navi's skills and the e-mail
// read flags, driven through the menu's step the way the keys reach it.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "scripts/message_window.h"
#include "menu/folder_rules.h"
#include "menu/menu_paint.h"
#include "menu/menu_state.h"
#include "menu/navi_skills.h"
#include "menu/terminal_menu.h"
#include "packed_content.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/pack_list.h"
#include "resources/pack_rules.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/scratchpad_layout.h"
#include "resources/skill_effects.h"
#include "screen_probe.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// Chip-code entries of the fixture: entry e names chip e with code A, so the chip number of
// an entry is the entry itself (entries 0..255).
constexpr int32_t kStandard = 10, kOtherStandard = 11;
constexpr int32_t kMega = 130, kOtherMega = 131;
constexpr int32_t kGiga = 177, kOtherGiga = 178;
// Item kinds of the fixture's skills: kind 2 (mega limit + 1) costs 2, kind 16 (attack + 1)
// costs 3.
// The two are of different variants, so their cost totals are kept apart.
constexpr int32_t kMegaSkill = 5 * 2 + 1, kAttackSkill = 5 * 16 + 2;

class TerminalMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::OffscreenApp(1);
    auto dir = test::TempDir();
    json messages = json::array();
    for (int k = 0; k < 140; ++k) messages.push_back({fmt::format("Message {}.", k)});
    messages[113] = {"At most {arg} megas."};
    messages[114] = {"At most {arg} gigas."};
    // The top page's help lines (messages 5..10, records 0..5 of the override segment) take
    // the FullEnergy count.
    json overrides = json::array();
    for (int k = 5; k <= 10; ++k) overrides.push_back({fmt::format("Entry {} holds {{arg}}.", k)});
    json manifest = {
        {"jar", {{{"path", "data/new/unused.dat"}, {"text", "-"}}}},
        {"segments", {{"11", {{"messages", messages}}}, {"35", {{"messages", overrides}}}}}};
    ASSERT_EQ(test::LoadPackedContent(manifest, dir), "");
    saved_ = new ScratchpadStore(Store);
  }
  static void TearDownTestSuite() {
    delete saved_;
    saved_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(saved_, nullptr);
    Store = *saved_;
    // The save only replaces a file that is there (a test may have taken it away).
    if (!std::filesystem::exists(DataPath("Vyr.sp"))) test::WriteFile(DataPath("Vyr.sp"), "");
    ASSERT_TRUE(WriteScratchpadFile());
    ResetGameState();
    ResetSkillEffects();
    ResetSceneControl();
    ResetSceneRequests();
    ResetMessages();
    ResetMessageWindow();
    ResetTerminalMenu();
    Input = InputState{};
    for (int32_t e = 1; e < 256; ++e) Chips.ChipEntryTable[size_t(e)] = e << 8 | 1;
    for (int32_t k = 0; k < kItemCount; ++k) Items.ItemTable[size_t(k)] = k / 5 | (k % 5) << 8;
    BootTables.ItemNames[2].Cost = 2;
    BootTables.ItemNames[16].Cost = 3;
    Chips.FoldersOwned = 1;
    Player.MaxHP = Player.HP = 100;
    Player.NaviMemory = 4;
    RefreshSkillEffects(1);
  }

  // Copies of `entry` into the pack.
  static void Give(int32_t entry, int32_t copies) {
    for (int32_t i = 0; i < copies; ++i) AddToPack(entry);
  }
  // The pack row of `entry`, -1 when it is not listed.
  static int32_t Row(int32_t entry) {
    for (int32_t i = 0; i < Chips.PackListLength; ++i) {
      if (Chips.PackList[size_t(i)] == entry) return i;
    }
    return -1;
  }
  // Fills folder 0 with `count` chips of distinct standard entries 20, 21, ...
  static void FillFolder(int32_t count) {
    auto& f = Chips.Folder[0];
    f = FolderRecord{};
    for (int32_t i = 0; i < count; ++i) f.Entries[size_t(i)] = 20 + i;
    CheckFolder(f);
  }
  // One menu frame with `key` pressed (the sounds of the frame are kept until the next one).
  static void Step(uint32_t key = 0) {
    Sound.EffectsStartedThisFrame = 0;
    Input.KeyEvent = key;
    TerminalMenuStep();
    ++Frame.FrameCounter;
  }
  // Opens the menu from the field, as START there does.
  static void Open() {
    Scene.ReturnMode = kModeField;
    Scene.GameMode = kModeTerminal;
    SceneRequests.ResetTerminalMenu = true;
    Step();
  }
  // A on the open dialog, after a first A that reveals a message still typing.
  static void Confirm(int32_t choice = 0) {
    if (choice != 0) Step(choice == 1 ? KEY_LEFT : KEY_RIGHT);
    if (!MessageRevealed(0)) Step(KEY_A);
    Step(KEY_A);
  }

  static ScratchpadStore* saved_;
};
ScratchpadStore* TerminalMenuTest::saved_ = nullptr;

TEST_F(TerminalMenuTest, PlaceChipKeepsTheCopyAndClassRules) {
  struct Case {
    const char* name;
    std::vector<int32_t> before;  // entries in places 0.. before the placement
    int32_t entry;
    int32_t gigaSkills;  // kind-4 skills equipped
    int32_t error;
  };
  const std::vector<Case> cases = {
      {"a fourth standard copy fits", {kStandard, kStandard, kStandard}, kStandard, 0, 0},
      {"a fifth is refused",
       {kStandard, kStandard, kStandard, kStandard},
       kStandard,
       0,
       kFolderFifthCopy},
      {"chip 0 never counts", {0, 0, 0, 0, 0}, 0, 0, 0},
      {"a second mega copy, below the limit", {kMega}, kMega, 0, kFolderSecondMega},
      {"a sixth different mega", {125, 126, 127, 128, 129}, kMega, 0, kFolderTooManyMega},
      {"a second giga copy", {kGiga}, kGiga, 1, kFolderSecondGiga},
      {"a second different giga at limit 1", {kGiga}, kOtherGiga, 0, kFolderTooManyGiga},
      {"a second different giga at limit 2", {kGiga}, kOtherGiga, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Items.EquippedCount = 0;
    for (int32_t i = 0; i < c.gigaSkills; ++i)
      Items.EquippedSkills[size_t(Items.EquippedCount++)] = 5 * 4;
    RefreshSkillEffects(1);
    auto& f = Chips.Folder[0];
    f = FolderRecord{};
    for (size_t i = 0; i < c.before.size(); ++i) f.Entries[i] = c.before[i];
    const int32_t place = int32_t(c.before.size());
    f.Entries[size_t(place)] = kOtherStandard;  // the old value a refusal puts back
    EXPECT_EQ(PlaceChip(0, place, c.entry), c.error);
    EXPECT_EQ(f.Entries[size_t(place)], c.error == 0 ? c.entry : kOtherStandard);
  }
  EXPECT_EQ(FolderErrorMessage(kFolderFifthCopy), 120);
  EXPECT_EQ(FolderErrorMessage(kFolderSecondMega), 115);
  EXPECT_EQ(FolderErrorMessage(kFolderSecondGiga), 116);
  EXPECT_EQ(FolderErrorMessage(kFolderTooManyMega), 113);
  EXPECT_EQ(FolderErrorMessage(kFolderTooManyGiga), 114);
}

TEST_F(TerminalMenuTest, ThePackCountsLiveInTheEntriesAndItsRowsKeepTheirOrder) {
  Give(40, 2);
  Give(30, 1);
  Give(50, 1);
  EXPECT_EQ(Chips.ChipEntryTable[40], 2 << 16 | 40 << 8 | 1);  // code and chip untouched
  EXPECT_EQ(Chips.PackListLength, 3);
  ASSERT_EQ(SwapPackRows(Row(30), Row(50)), kFolderOk);  // rows: 40, 50, 30
  Give(20, 1);                                           // a new entry joins at the end
  GiveChip(30, true);                                    // the last copy leaves the list
  EXPECT_EQ(std::vector<int32_t>(Chips.PackList.begin(), Chips.PackList.begin() + 3),
            (std::vector<int32_t>{40, 50, 20}));
  EXPECT_EQ(Chips.PackListLength, 3);
  // Copies stop at 255, the most the count's byte holds; entry 0 is never a chip.
  for (int32_t i = 0; i < 300; ++i) AddToPack(60);
  EXPECT_EQ(PackCopies(60), 255);
  EXPECT_EQ(Chips.ChipEntryTable[61] >> 16, 0);
  EXPECT_FALSE(AddToPack(0));
  EXPECT_EQ(SwapPackRows(0, Chips.PackListLength), kMoveRefused);
}

TEST_F(TerminalMenuTest, TheEditorRefusesAFifthCopyWithItsMessageAndSound) {
  FillFolder(25);
  Give(kStandard, 5);
  Open();
  Step(KEY_A);  // ChipFolder
  Step(KEY_A);  // folder 1: the editor
  ASSERT_EQ(TerminalMenu.MenuPage, kPageFolderEdit);
  for (int32_t i = 0; i < 4; ++i) {
    TerminalMenu.EditCursor = 25 + i;
    Step(KEY_A);  // to the pack
    ASSERT_EQ(TerminalMenu.MenuPage, kPagePack);
    TerminalMenu.PackCursor = Row(kStandard);
    Step(KEY_A);  // placed
    ASSERT_EQ(TerminalMenu.MenuSubState, kDialogNone) << "copy " << i + 1;
  }
  EXPECT_EQ(Chips.Folder[0].CopyCount[kStandard], 4);
  EXPECT_EQ(PackCopies(kStandard), 1);
  TerminalMenu.EditCursor = 29;
  Step(KEY_A);
  TerminalMenu.PackCursor = Row(kStandard);
  Step(KEY_A);
  EXPECT_EQ(TerminalMenu.MenuSubState, kDialogRefused);
  EXPECT_EQ(Messages.LastMessageNumber, 120);
  EXPECT_NE(Sound.EffectsStartedThisFrame & 1u << kErrorSound, 0u);
  EXPECT_EQ(Chips.Folder[0].Entries[29], 0);
  EXPECT_EQ(PackCopies(kStandard), 1);  // the pack keeps its copy
  Confirm();
  EXPECT_EQ(TerminalMenu.MenuSubState, kDialogNone);
  EXPECT_EQ(TerminalMenu.MenuPage, kPagePack);
}

TEST_F(TerminalMenuTest, LimitsAreReportedWithTheirMessages) {
  FillFolder(28);
  Chips.Folder[0].Entries[0] = kGiga;
  CheckFolder(Chips.Folder[0]);
  Give(kMega, 1);
  Give(kOtherGiga, 1);
  Open();
  Step(KEY_A);
  Step(KEY_A);
  // Place 1 holds the mega; a second copy at place 28 is refused.
  Chips.Folder[0].Entries[1] = kMega;
  CheckFolder(Chips.Folder[0]);
  TerminalMenu.EditCursor = 28;
  Step(KEY_A);
  TerminalMenu.PackCursor = Row(kMega);
  Step(KEY_A);
  EXPECT_EQ(Messages.LastMessageNumber, 115);
  EXPECT_EQ(Skills.MegaLimit, 5);  // refused well below the limit
  Confirm();
  TerminalMenu.PackCursor = Row(kOtherGiga);
  Step(KEY_A);
  EXPECT_EQ(Messages.LastMessageNumber, 114);
  // The limit is put into the message's mark.
  EXPECT_EQ(MessageLinesUtf8()[0].substr(0, 16), "At most 1 gigas.");
  EXPECT_EQ(Chips.Folder[0].GigaCount, 1);
}

TEST_F(TerminalMenuTest, ReplacingKeepsTheOldChipWhenTheNewOneIsRefused) {
  FillFolder(30);
  Chips.Folder[0].Entries[0] = kMega;
  CheckFolder(Chips.Folder[0]);
  Give(kMega, 1);
  Give(kOtherMega, 1);
  // A second copy of the mega at place 1 is refused; the chip there stays, the pack too.
  EXPECT_EQ(ReplaceChip(0, 1, Row(kMega)), kFolderSecondMega);
  EXPECT_EQ(Chips.Folder[0].Entries[1], 21);
  EXPECT_EQ(PackCopies(kMega), 1);
  EXPECT_EQ(PackCopies(21), 0);
  // The same mega may replace itself; another one may replace a standard chip.
  EXPECT_EQ(ReplaceChip(0, 0, Row(kMega)), kFolderOk);
  EXPECT_EQ(ReplaceChip(0, 1, Row(kOtherMega)), kFolderOk);
  EXPECT_EQ(Chips.Folder[0].Entries[1], kOtherMega);
  EXPECT_EQ(PackCopies(21), 1);
  EXPECT_EQ(PackCopies(kOtherMega), 0);
  EXPECT_EQ(Row(kOtherMega), -1);  // its last copy left the pack list
  EXPECT_EQ(Chips.Folder[0].MegaCount, 2);
}

TEST_F(TerminalMenuTest, CancellingTheEditorRestoresFolderAndPack) {
  FillFolder(30);
  Give(kStandard, 2);
  const FolderRecord folder = Chips.Folder[0];
  const auto table = Chips.ChipEntryTable;
  Open();
  Step(KEY_A);
  Step(KEY_A);
  ASSERT_TRUE(FolderBackup.Active);
  Step(KEY_SELECT);  // place 0 back to the pack
  TerminalMenu.EditCursor = 5;
  Step(KEY_A);
  TerminalMenu.PackCursor = Row(kStandard);
  Step(KEY_A);  // replaces place 5
  ASSERT_EQ(Chips.Folder[0].Entries[5], kStandard);
  ASSERT_NE(Chips.ChipEntryTable, table);
  Step(KEY_START);  // the sort menu; its last row undoes the edits
  ASSERT_EQ(TerminalMenu.MenuSubState, kDialogSort);
  Step(KEY_UP);
  Step(KEY_A);
  EXPECT_EQ(TerminalMenu.MenuPage, kPageFolderList);
  EXPECT_EQ(Chips.Folder[0], folder);
  EXPECT_EQ(Chips.ChipEntryTable, table);
  EXPECT_EQ(Row(kStandard), 0);
  EXPECT_EQ(Row(20), -1);
}

TEST_F(TerminalMenuTest, AFolderOf29ChipsCannotBeLeft) {
  FillFolder(30);
  Open();
  Step(KEY_A);
  Step(KEY_A);
  Step(KEY_SELECT);  // 29 chips
  Step(KEY_B);
  EXPECT_EQ(TerminalMenu.MenuPage, kPageFolderEdit);
  EXPECT_EQ(TerminalMenu.MenuSubState, kDialogRefused);
  EXPECT_EQ(Messages.LastMessageNumber, kFolderFullMessage);
  Confirm();
  TerminalMenu.EditCursor = 0;
  Step(KEY_A);
  TerminalMenu.PackCursor = Row(20);
  Step(KEY_A);  // the chip goes back
  Step(KEY_B);
  EXPECT_EQ(TerminalMenu.MenuPage, kPageFolderList);
  EXPECT_FALSE(FolderBackup.Active);
}

TEST_F(TerminalMenuTest, SortingPacksTheChipsForwardAndKeepsTheRegularChip) {
  auto& f = Chips.Folder[0];
  f = FolderRecord{};
  f.Entries = {0, 40, 0, 30, 50, 30};
  f.Entries[6] = 0;
  f.Entries[7] = 10;
  BootTables.ChipData[30].Attack = 60;
  BootTables.ChipData[40].Attack = 20;
  BootTables.ChipData[50].Attack = 60;
  BootTables.ChipData[10].Attack = 90;
  BootTables.ChipData[40].MemoryNeeded = 3;
  ASSERT_EQ(ToggleRegularChip(0, 1), kFolderOk);
  SortFolder(0, 3, false);  // Atk., equal attacks keep their order
  EXPECT_EQ(std::vector<int32_t>(f.Entries.begin(), f.Entries.begin() + 7),
            (std::vector<int32_t>{40, 30, 50, 30, 10, 0, 0}));
  EXPECT_EQ(f.RegularPlace, 0);
  SortFolder(0, 0, true);  // ID, descending
  EXPECT_EQ(std::vector<int32_t>(f.Entries.begin(), f.Entries.begin() + 5),
            (std::vector<int32_t>{50, 40, 30, 30, 10}));
  EXPECT_EQ(f.RegularPlace, 1);
  EXPECT_EQ(f.CopyCount[30], 2);
  // A chip needing more memory than the navi has cannot be the regular chip.
  BootTables.ChipData[50].MemoryNeeded = 9;
  EXPECT_EQ(ToggleRegularChip(0, 0), kMoveRefused);
  EXPECT_EQ(f.RegularPlace, 1);
}

TEST_F(TerminalMenuTest, TheLibrarySeesChipsOnceAndCompletesACategoryOnce) {
  FillFolder(0);
  PlaceChip(0, 0, 0);
  PlaceChip(0, 0, 1);
  EXPECT_EQ(Chips.LibraryCounts, (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(Chips.LibrarySeen[0] + Chips.LibrarySeen[1], 0);
  // Even a refused chip is seen: the library is updated before the rules are checked.
  Chips.Folder[0].Entries = {kMega};
  EXPECT_EQ(PlaceChip(0, 1, kMega), kFolderSecondMega);
  EXPECT_EQ(Chips.LibraryCounts[1], 1);
  for (int32_t chip = 2; chip < 124; ++chip) MarkSeen(chip);
  EXPECT_EQ(Chips.LibraryCounts[0], 122);
  EXPECT_EQ(Store.ScratchpadHeader[kHeaderLibraryComplete], 0);
  MarkSeen(124);  // the 123rd
  EXPECT_EQ(Chips.LibraryCounts[0], 123);
  EXPECT_EQ(Store.ScratchpadHeader[kHeaderLibraryComplete], 1);
  // The flag reached the file.
  std::vector<uint8_t> file;
  ASSERT_EQ(ReadScratchpadFile(DataPath("Vyr.sp"), file), std::nullopt);
  EXPECT_EQ(file[4 * kHeaderLibraryComplete + 3], 1);
  // Nothing is written again: a header word changed only in memory stays off the file.
  const auto fileWord = [](int32_t word) {
    std::vector<uint8_t> image;
    EXPECT_EQ(ReadScratchpadFile(DataPath("Vyr.sp"), image), std::nullopt);
    return image.at(size_t(4 * word + 3));
  };
  Store.ScratchpadHeader[kHeaderEndingMarker] = 9;
  MarkSeen(124);  // seen already
  EXPECT_EQ(Chips.LibraryCounts[0], 123);
  EXPECT_EQ(fileWord(kHeaderEndingMarker), 0);
  // A counter that drifted past its flags (an old save) is held at the size, and the
  // category completes once.
  Chips.LibraryCounts[1] = 51;
  MarkSeen(140);
  EXPECT_EQ(Chips.LibraryCounts[1], 52);
  EXPECT_EQ(fileWord(kHeaderLibraryComplete + 1), 1);
  EXPECT_EQ(fileWord(kHeaderEndingMarker), 9);  // that flush took the changed word along
  Store.ScratchpadHeader[kHeaderEndingMarker] = 5;
  MarkSeen(141);
  EXPECT_EQ(Chips.LibraryCounts[1], 52);
  EXPECT_EQ(fileWord(kHeaderEndingMarker), 9);  // no second flush
}

TEST_F(TerminalMenuTest, FullEnergyUsesOneOnlyWhenItHelps) {
  struct Case {
    int32_t owned, hp, message, ownedAfter, hpAfter;
  };
  for (const Case& c :
       {Case{0, 40, 26, 0, 40}, Case{2, 100, 27, 2, 100}, Case{2, 40, 21, 1, 100}}) {
    SCOPED_TRACE(c.message);
    Player.FullEnergy = c.owned;
    Player.HP = c.hp;
    Open();
    Step(KEY_DOWN);
    Step(KEY_DOWN);
    Step(KEY_A);
    ASSERT_EQ(Messages.LastMessageNumber, 20);
    Confirm(1);
    EXPECT_EQ(Messages.LastMessageNumber, c.message);
    EXPECT_EQ(Player.FullEnergy, c.ownedAfter);
    EXPECT_EQ(Player.HP, c.hpAfter);
    Confirm();
    EXPECT_EQ(TerminalMenu.MenuSubState, kDialogNone);
  }
  // "No" uses nothing either.
  Player.FullEnergy = 1;
  Player.HP = 10;
  Open();
  TerminalMenu.TopCursor = kEntryFullEnergy;
  Step(KEY_A);
  Confirm(2);
  EXPECT_EQ(Player.FullEnergy, 1);
  EXPECT_EQ(Player.HP, 10);
}

TEST_F(TerminalMenuTest, SavingTakesThreeYesesAndANoAnywhereSavesNothing) {
  const std::string path = DataPath("Vyr.sp").string();
  const std::string before = test::ReadFile(path);
  Player.Varnos = 4321;
  Open();
  TerminalMenu.TopCursor = kEntrySave;
  for (int32_t no = 0; no < 3; ++no) {
    SCOPED_TRACE(no);
    Step(KEY_A);
    for (int32_t q = 0; q < no; ++q) {
      EXPECT_EQ(Messages.LastMessageNumber, 22 + q);
      Confirm(1);
    }
    EXPECT_EQ(Messages.LastMessageNumber, 22 + no);
    Confirm(2);
    // "No" ends the dialog at once; message 10 stays as the help line, shown whole.
    EXPECT_EQ(Messages.LastMessageNumber, 10);
    EXPECT_EQ(TerminalMenu.MenuSubState, kDialogNone);
    Step();
    EXPECT_TRUE(MessageWindow.Complete);
    EXPECT_EQ(Messages.LastMessageNumber, 10);
    EXPECT_EQ(test::ReadFile(path), before);
  }
  Step(KEY_A);
  Confirm(1);
  Confirm(1);
  EXPECT_EQ(test::ReadFile(path), before);
  Confirm(1);
  EXPECT_EQ(Messages.LastMessageNumber, 25);
  EXPECT_NE(test::ReadFile(path), before);
  // The saved record holds the money and the field as the scene to resume.
  Player.Varnos = 0;
  ASSERT_EQ(ReadScratchpadFile(DataPath("Vyr.sp"), Store.Scratchpad), std::nullopt);
  LoadGame();
  EXPECT_EQ(Player.Varnos, 4321);
  EXPECT_EQ(Scene.ReturnMode, kModeField);
}

TEST_F(TerminalMenuTest, ASaveThatCannotBeWrittenSaysSo) {
  std::filesystem::remove(DataPath("Vyr.sp"));
  Open();
  TerminalMenu.TopCursor = kEntrySave;
  Step(KEY_A);
  Confirm(1);
  Confirm(1);
  Confirm(1);
  EXPECT_EQ(Messages.LastMessageNumber, 128);
  EXPECT_FALSE(std::filesystem::exists(DataPath("Vyr.sp")));
}

TEST_F(TerminalMenuTest, TheTopHelpLineAlwaysNamesTheFullEnergyHeld) {
  Player.FullEnergy = 3;
  Player.HP = 10;
  Open();
  EXPECT_EQ(MessageLinesUtf8()[0], "Entry 5 holds 3.");
  Step(KEY_DOWN);
  EXPECT_EQ(MessageLinesUtf8()[0], "Entry 6 holds 3.");
  // Back from a page, and after a dialog that used one.
  Step(KEY_A);
  ASSERT_EQ(TerminalMenu.MenuPage, kPageLibrary);
  Step(KEY_B);
  EXPECT_EQ(MessageLinesUtf8()[0], "Entry 6 holds 3.");
  Step(KEY_DOWN);
  Step(KEY_A);
  Confirm(1);
  ASSERT_EQ(Messages.LastMessageNumber, 21);
  Confirm();
  EXPECT_EQ(MessageLinesUtf8()[0], "Entry 7 holds 2.");
}

TEST_F(TerminalMenuTest, PackRowsShowTheAttackAsFolderRowsDo) {
  AppContext& app = test::OffscreenAppWithFont();
  BootTables.ChipData[kStandard].Attack = 120;
  Give(kStandard, 2);
  auto& f = Chips.Folder[0];
  f = FolderRecord{};
  f.Entries[0] = kStandard;
  Open();
  // The right end of the first row, where the folder editor shows the attack.
  TerminalMenu.MenuPage = kPageFolderEdit;
  TerminalMenu.EditCursor = 0;
  PaintTerminalMenu();
  const std::vector<uint32_t> folder = test::ScreenRegion(app, 200, 21, 36, 16);
  TerminalMenu.MenuPage = kPagePack;
  TerminalMenu.PackCursor = Row(kStandard);
  ASSERT_EQ(TerminalMenu.PackCursor, 0);
  PaintTerminalMenu();
  const std::vector<uint32_t> pack = test::ScreenRegion(app, 200, 21, 36, 16);
  EXPECT_EQ(pack, folder);
  // Not two empty ends: the attack is drawn there (a pixel with a dark channel).
  const auto dark = std::count_if(pack.begin(), pack.end(), [](uint32_t c) {
    return (c >> 16 & 0xFF) < 64 || (c >> 8 & 0xFF) < 64 || (c & 0xFF) < 64;
  });
  EXPECT_GT(dark, 0);
}

TEST_F(TerminalMenuTest, BLeavesToTheSceneItWasOpenedFrom) {
  Open();
  Step(KEY_DOWN);
  EXPECT_EQ(TerminalMenu.MenuCursor, 1);
  EXPECT_EQ(Messages.LastMessageNumber, 6);
  Step(KEY_START);
  EXPECT_EQ(Scene.OptionsOpen, 2);
  Scene.OptionsOpen = 0;  // as the options do when they close
  Step(KEY_B);
  EXPECT_EQ(Scene.GameMode, kModeField);
}

TEST_F(TerminalMenuTest, EquippingStaysWithinTheCapacity) {
  Items.ItemTable[kMegaSkill] |= 2 << 16;    // two owned, cost 2 each
  Items.ItemTable[kAttackSkill] |= 1 << 16;  // one owned, cost 3
  Items.SkillCapacity = 6;
  EXPECT_EQ(OwnedSkills(), (std::vector<int32_t>{kMegaSkill, kAttackSkill}));
  EXPECT_EQ(EquipSkill(kMegaSkill), 0);
  EXPECT_EQ(EquipSkill(kAttackSkill), 1);
  const ItemStateRecord full = Items;
  EXPECT_EQ(EquipSkill(kMegaSkill), -1);  // 5 used, 2 more would pass 6
  EXPECT_EQ(Items, full);
  EXPECT_EQ(EquipSkill(kAttackSkill), -1);  // no unequipped copy left
  EXPECT_EQ(Items.UsedCapacity, 5);
  // Taking the first off frees its slot and cells and closes the list.
  EXPECT_TRUE(UnequipSkill(0));
  EXPECT_EQ(Items.EquippedCount, 1);
  EXPECT_EQ(Items.EquippedSkills[0], kAttackSkill);
  EXPECT_EQ(Items.UsedCapacity, 3);
  EXPECT_EQ(Items.SkillSlotFlags[0], 0);
  EXPECT_EQ(EquipSkill(kMegaSkill), 0);  // the first free slot again
  EXPECT_EQ(Items.SkillCostTotals[kMegaSkill % 5], 2);
  EXPECT_EQ(Items.SkillCostTotals[kAttackSkill % 5], 3);
  // "SkillSlot+3" raises the capacity, and the second copy fits.
  Items.SkillCapacity += 3;
  EXPECT_EQ(EquipSkill(kMegaSkill), 2);
  EXPECT_EQ(Items.UsedCapacity, 7);
}

TEST_F(TerminalMenuTest, LeavingTheSkillPageChecksTheFoldersAgainstTheNewLimits) {
  Items.ItemTable[kMegaSkill] |= 1 << 16;
  Items.SkillCapacity = 3;
  FillFolder(30);
  for (int32_t i = 0; i < 6; ++i) Chips.Folder[0].Entries[size_t(i)] = 125 + i;
  Open();
  TerminalMenu.TopCursor = kEntryNavi;
  Step(KEY_A);
  ASSERT_EQ(TerminalMenu.MenuPage, kPageNavi);
  Step(KEY_A);  // the skill list (no skill equipped yet)
  ASSERT_EQ(TerminalMenu.MenuPage, kPageSkillList);
  Step(KEY_A);  // equips the mega skill
  Step(KEY_B);
  Step(KEY_B);
  EXPECT_EQ(Skills.MegaLimit, 6);
  EXPECT_EQ(TerminalMenu.MenuPage, kPageTop);
  // Six megas stay legal only while the skill is on: taking it off keeps the player there.
  TerminalMenu.TopCursor = kEntryNavi;
  Step(KEY_A);
  Step(KEY_A);  // row 0: the skill comes off
  EXPECT_EQ(Items.EquippedCount, 0);
  Step(KEY_B);
  EXPECT_EQ(TerminalMenu.MenuPage, kPageNavi);
  EXPECT_EQ(Messages.LastMessageNumber, kSkillCheckMessage);
}

TEST_F(TerminalMenuTest, ReadingAnEMailSetsItsFlag) {
  Progress.MailCount = 3;
  Progress.MailReadFlags = 0b001;  // e-mail 2 has been read
  Open();
  TerminalMenu.TopCursor = kEntryMail;
  Step(KEY_A);
  ASSERT_EQ(TerminalMenu.MenuPage, kPageMail);
  Step(KEY_DOWN);
  Step(KEY_A);
  EXPECT_EQ(TerminalMenu.MenuSubState, kDialogMailBody);
  EXPECT_EQ(Messages.LastMessageNumber, 1);
  EXPECT_EQ(Messages.LastMessageSource, 2u);
  EXPECT_EQ(Progress.MailReadFlags, 0b011);
  Confirm();
  Step(KEY_B);
  EXPECT_EQ(TerminalMenu.MenuPage, kPageTop);
}

}  // namespace
}  // namespace vyr
