// The demo's chips as built by vyr-pack: every effect code with a rule is carried by a chip or a
// virus attack, each program advance forms in the chip selection from chips the data has, the
// keys and mirrors arm the counter and the guard, the starter folder keeps the folder rules and
// the chip counter offers its chips, every class has its own plate, every chip its own drawn
// icon, and the chip trader's picture box shows the chip under the cursor.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/attacks.h"
#include "battle/battle_data.h"
#include "battle/battle_paint.h"
#include "battle/battle_scene_paint.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "battle/battle_step.h"
#include "battle/chip_select.h"
#include "battle/navi.h"
#include "battle/viruses.h"
#include "boot/boot.h"
#include "boot/boot_tables.h"
#include "demo_fixture.h"
#include "resources/game_state.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/skill_effects.h"
#include "runtime/colours.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/sprites.h"
#include "scripts/scene_calls.h"
#include "subscenes/chip_trader.h"
#include "subscenes/subscenes.h"
#include "test_support.h"

namespace vyr {
namespace {

using Pixels = std::vector<uint8_t>;

class ChipContent : public test::LoadedDemoSuite {
 protected:
  static void SetUpTestSuite() {
    LoadedDemoSuite::SetUpTestSuite();
    if (HasFatalFailure()) return;
    app_ = &test::OffscreenApp(1);
    DecodeBattleTablesFromStore();
    Images.Reset();
    ASSERT_TRUE(LoadSheetTables(Store.DataSegments[0]));
    ASSERT_EQ(LoadImagePackA(Store.DataSegments[1]), kPackASheets);
    ASSERT_EQ(LoadImagePackB(Store.DataSegments[2]), kPackBSheets);
    ResetGameState();
    RestoreTableRecords();
    LoadGame();
    saved_ = new ChipStateRecord(Chips);
  }
  static void TearDownTestSuite() {
    delete saved_;
    saved_ = nullptr;
    LoadedDemoSuite::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_NE(saved_, nullptr);
    Chips = *saved_;
    ResetBattleState();
    ResetBattleSceneState();
  }
  void TearDown() override {
    ResetBattleState();
    ResetBattleSceneState();
  }

  static bool Named(int32_t chip) { return !BootTables.ChipData[size_t(chip)].Name.empty(); }
  static int32_t EntryChipOf(int32_t entry) {
    return Chips.ChipEntryTable[size_t(entry)] >> 8 & 0xFF;
  }
  static int32_t EntryCodeOf(int32_t entry) { return Chips.ChipEntryTable[size_t(entry)] & 0xFF; }
  // The chip numbers that some chip-code entry names.
  static std::set<int32_t> ChipsWithEntries() {
    std::set<int32_t> chips;
    for (int32_t e = 1; e < kChipEntryCount; ++e) {
      if (EntryChipOf(e) != 0) chips.insert(EntryChipOf(e));
    }
    return chips;
  }
  static std::vector<int32_t> Advances() {
    std::vector<int32_t> records;
    for (int32_t k = 0; k < kProgramAdvanceCount; ++k) {
      if (GameTables.ProgramAdvanceTable[size_t(k)][0] != 0) records.push_back(k);
    }
    return records;
  }

  // The screen cleared to black, `paint` run, and the screen's pixels.
  static Pixels Shot(const std::function<void()>& paint) {
    ScreenGraphics.flipMode() = 0;
    ScreenGraphics.colour() = kBlack;
    ScreenGraphics.FillRect(0, 0, 240, 240);
    paint();
    int32_t w = 0, h = 0;
    return test::ScreenPixels(*app_, w, h);
  }
  // The RGB colours of a w x h block of a 240-wide shot.
  static std::vector<uint32_t> Block(const Pixels& px, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    for (int32_t row = y; row < y + h; ++row) {
      for (int32_t col = x; col < x + w; ++col) {
        const size_t i = 4 * (size_t(row) * 240 + size_t(col));
        out.push_back(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
      }
    }
    return out;
  }

  static AppContext* app_;
  static ChipStateRecord* saved_;
};
AppContext* ChipContent::app_ = nullptr;
ChipStateRecord* ChipContent::saved_ = nullptr;

TEST_F(ChipContent, EveryEffectCodeWithARuleIsCarriedByAChipOrAVirusAttack) {
  std::set<int32_t> codes;
  std::set<int32_t> chips = ChipsWithEntries();
  for (int32_t k : Advances()) chips.insert(GameTables.ProgramAdvanceTable[size_t(k)][8]);
  for (int32_t chip : chips) {
    ASSERT_TRUE(Named(chip)) << chip;
    const ActionInfo a = ActionAt(BootTables.ChipData[size_t(chip)].Action);
    EXPECT_TRUE(a.Valid) << "chip " << chip << " names no action";
    codes.insert(a.EffectCode);
  }
  for (int32_t attack = 0; kVirusAttackChipBase + attack < kChipNumberCount; ++attack) {
    const ActionInfo a = ActionAt(VirusAttackChip(attack));
    if (a.Valid) codes.insert(a.EffectCode);
  }
  // Codes 21..25 have no rule; 28 (the navi's next chip skipped) acts only for a virus's
  // object, so a virus attack carries it.
  for (int32_t code = 1; code <= 29; ++code) {
    if (code >= 21 && code <= 25) continue;
    EXPECT_TRUE(codes.count(code)) << "no chip or virus attack carries effect code " << code;
  }
}

// Corvane, the chapter-2 boss, opens with a fast shot that knocks the navi's next chip out of
// its queue.
TEST_F(ChipContent, CorvanesShotKnocksTheNavisNextChipOutOfItsQueue) {
  Navi.HP = Navi.MaxHP = 100;
  Navi.Column = 1;
  Navi.Row = 1;
  PanelAt(1, 1).Occupant = kOccupantNavi;
  const int32_t sparkBolt = EntryChipOf(2);
  for (size_t k = 0; k < 3; ++k) Battle.ChipQueue[k] = BootTables.ChipData[size_t(sparkBolt)];
  Battle.NextChipIndex = 2;
  ComputeChipGrouping();
  ASSERT_TRUE(InitVirus(0, 22, 4, 1, 1));
  StartAttack(0, 0);
  for (int32_t frame = 0; frame < 40 && Navi.HP == Navi.MaxHP; ++frame) {
    uint32_t key = 0;
    StepActionFrame(key, 0);
  }
  EXPECT_LT(Navi.HP, Navi.MaxHP) << "the shot never reached the navi";
  EXPECT_EQ(Battle.NextChipIndex, 1);
}

TEST_F(ChipContent, EachProgramAdvanceFormsInTheChipSelectionFromChipsOfTheData) {
  const std::vector<int32_t> advances = Advances();
  ASSERT_GE(advances.size(), 6u);
  std::set<int32_t> results;
  for (int32_t k : advances) {
    const auto& r = GameTables.ProgramAdvanceTable[size_t(k)];
    const int32_t length = r[3] == 0 ? 3 : 4;
    SCOPED_TRACE(testing::Message() << "advance " << k << " -> chip " << r[8]);
    EXPECT_GE(r[8], 181);
    EXPECT_TRUE(Named(r[8]));
    results.insert(r[8]);
    // For each place an entry of its chip with the record's code (any code when 0); where the
    // record allows any code, the code the picks so far share, so that the picks fit.
    std::vector<int32_t> hand;
    int32_t shared = 0;
    for (int32_t i = 0; i < length; ++i) {
      int32_t best = -1;
      for (int32_t e = 1; e < kChipEntryCount; ++e) {
        if (EntryChipOf(e) != r[size_t(i)]) continue;
        const int32_t code = EntryCodeOf(e);
        if (r[size_t(4 + i)] != 0 && code != r[size_t(4 + i)] && code != kStarCode) continue;
        if (best < 0 || code == shared || (EntryCodeOf(best) != shared && code == kStarCode)) {
          best = e;
        }
      }
      ASSERT_GE(best, 0) << "no entry for place " << i << " (chip " << r[size_t(i)] << ")";
      if (shared == 0 && EntryCodeOf(best) != kStarCode) shared = EntryCodeOf(best);
      hand.push_back(best);
    }
    ResetBattleSceneState();
    Battle.Hand.fill(-1);
    for (size_t i = 0; i < hand.size(); ++i) {
      Battle.Hand[i] = hand[i];
      ChipSelect.Origins[i] = int32_t(i);
      ChipSelect.SlotStates[i] = kSlotSelectable;
    }
    Battle.HandSize = int32_t(hand.size());
    for (int32_t slot = 0; slot < length; ++slot) ASSERT_TRUE(PickSlot(slot)) << slot;
    PressUpperButton();
    EXPECT_EQ(ChipSelect.AdvanceChip, r[8]);
    EXPECT_EQ(Battle.ChipQueue[0].Number, r[8]);
  }
  EXPECT_EQ(results.size(), advances.size()) << "two advances give the same chip";
}

TEST_F(ChipContent, TheKeysAndMirrorsArmTheNavisCounterAndGuard) {
  const auto find = [](const std::string& name) {
    for (int32_t n = 0; n < kChipNumberCount; ++n) {
      if (BootTables.ChipData[size_t(n)].Name == name) return n;
    }
    return -1;
  };
  Navi.Column = 1;
  Navi.Row = 1;
  const struct {
    const char* chip;
    int32_t counter, guard;
  } kCases[] = {{"Heat Key", 1, 0},    {"Tide Key", 2, 0},     {"Leaf Key", 3, 0},
                {"Volt Key", 4, 0},    {"Slip Key", 5, 0},     {"Reflect Guard", 0, 1},
                {"Wide Mirror", 0, 2}, {"Triple Mirror", 0, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.chip);
    ResetBattleState();
    Navi.Column = 1;
    Navi.Row = 1;
    const int32_t chip = find(c.chip);
    ASSERT_GE(chip, 0);
    ASSERT_GE(SpawnAttackAnywhere(chip, 1, 1, 0, kOwnerNavi), 0);
    EXPECT_EQ(Battle.PendingCounter, c.counter);
    EXPECT_EQ(Navi.CounterGuard, c.guard);
    if (c.counter >= 1 && c.counter <= 4) {
      // The strike a key brings is announced by name and has its own action.
      EXPECT_TRUE(Named(114 + c.counter));
      EXPECT_TRUE(ActionAt(94 + c.counter).Valid);
    }
  }
}

TEST_F(ChipContent, TheStarterFolderKeepsTheFolderRules) {
  const FolderRecord& folder = Chips.Folder[size_t(Chips.FolderIndex)];
  for (int32_t place = 0; place < kFolderSize; ++place) {
    const int32_t entry = folder.Entries[size_t(place)];
    ASSERT_GT(entry, 0) << "place " << place << " is empty";
    EXPECT_TRUE(Named(EntryChipOf(entry))) << "place " << place;
  }
  EXPECT_EQ(RefreshSkillEffects(1), 0);
  if (folder.RegularFlag != 0) {
    ASSERT_GE(folder.RegularPlace, 0);
    ASSERT_LT(folder.RegularPlace, kFolderSize);
    const int32_t chip = EntryChipOf(folder.Entries[size_t(folder.RegularPlace)]);
    EXPECT_LE(BootTables.ChipData[size_t(chip)].MemoryNeeded, Player.NaviMemory);
  }
}

// The library has seen the starter folder's chips, so the chip counter (shop 8, which lists its
// goods j once chip j + 2 is seen) offers each of them, and the standard counter agrees.
TEST_F(ChipContent, TheChipCounterOffersTheStarterFoldersChips) {
  std::set<int32_t> folderChips;
  for (int32_t entry : Chips.Folder[size_t(Chips.FolderIndex)].Entries) {
    folderChips.insert(EntryChipOf(entry));
  }
  int32_t standardSeen = 0;
  for (int32_t n = 2; n < 125; ++n) standardSeen += Chips.LibrarySeen[size_t(n)] != 0;
  EXPECT_EQ(Chips.LibraryCounts[0], standardSeen);
  OpenShop(8);
  ASSERT_EQ(Shop.Type, 2);
  std::set<int32_t> offered;
  for (int32_t k : Shop.Visible) offered.insert(EntryChipOf(Shop.Goods[size_t(k)].Value));
  for (int32_t chip : folderChips) {
    EXPECT_NE(Chips.LibrarySeen[size_t(chip)], 0) << "chip " << chip << " is not seen";
    EXPECT_TRUE(offered.count(chip)) << "the chip counter does not offer chip " << chip;
  }
  // Each goods sells the chip whose seen flag lists it.
  for (int32_t k : Shop.Visible) EXPECT_EQ(EntryChipOf(Shop.Goods[size_t(k)].Value), k + 2);
  ResetShop();
}

TEST_F(ChipContent, EachChipClassHasAPlateOfItsOwn) {
  std::set<int32_t> plates;
  for (int32_t cls = 0; cls <= 5; ++cls) {
    const int32_t frame = ClassPlateFrame(cls);
    ASSERT_GE(frame, 0) << cls;
    ASSERT_LT(frame, int32_t(Sheets.FrameW[kResultsSheet].size())) << cls;
    EXPECT_GT(Sheets.FrameW[kResultsSheet][size_t(frame)], 0) << "class " << cls;
    plates.insert(frame);
  }
  EXPECT_EQ(plates.size(), 6u);
  EXPECT_EQ(ClassPlateFrame(6), -1);
}

TEST_F(ChipContent, EveryChipHasADrawnIconOfItsOwn) {
  std::vector<std::vector<uint32_t>> icons;
  for (int32_t chip : ChipsWithEntries()) {
    const Pixels shot = Shot([&] { DrawFrame(kChipIconSheet, chip, 0, 0, false); });
    const std::vector<uint32_t> icon = Block(shot, 0, 0, 14, 14);
    // A flat square shows two colours (its fill and its border); a drawn motif more.
    EXPECT_GE(std::set<uint32_t>(icon.begin(), icon.end()).size(), 4u) << "chip " << chip;
    for (const auto& other : icons) EXPECT_NE(icon, other) << "chip " << chip;
    icons.push_back(icon);
  }
}

TEST_F(ChipContent, TheTradersPictureBoxShowsTheChipUnderTheCursor) {
  ResetSubScenes();
  Scene.ReturnMode = kModeLocationHub;
  Scene.GameMode = kModeChipTrader;
  OpenChipTrader(1);
  ASSERT_GE(Trader.Pack.size(), 2u);
  Input = InputState{};
  const Pixels shot = Shot(ChipTraderStep);
  const int32_t chip = EntryChipOf(Trader.Pack[size_t(Trader.List.Cursor)]);
  const Pixels icon = Shot([&] { DrawFrame(kChipIconSheet, chip, 0, 0, false); });
  // The box is 52 wide from x 8: the icon is centred in it, 5 pixels below its top (y 52).
  EXPECT_EQ(Block(shot, 27, 57, 14, 14), Block(icon, 0, 0, 14, 14));
}

}  // namespace
}  // namespace vyr
