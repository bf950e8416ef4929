// The sub-scenes (options, request board, shop, chip trader, item tuner) stepped frame by frame
// on the demo content, which the builder makes from content/demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "boot/boot.h"
#include "boot/boot_sheets.h"
#include "subscenes/chip_trader.h"
#include "world/hub.h"
#include "subscenes/ingame_options.h"
#include "subscenes/item_tuner.h"
#include "scripts/message_window.h"
#include "subscenes/request_board.h"
#include "world/scene_flow.h"
#include "scripts/scripts.h"
#include "subscenes/shop.h"
#include "subscenes/subscenes.h"
#include "demo_fixture.h"
#include "screen_probe.h"
#include "resources/game_state.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/resource_index.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/scratchpad_layout.h"
#include "resources/skill_effects.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/graphics.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

struct EndedProcess {
  int status;
};

class SubScenes : public test::LoadedDemoSuite {
 protected:
  static void SetUpTestSuite() {
    LoadedDemoSuite::SetUpTestSuite();
    if (HasFatalFailure()) return;
    store_ = new ScratchpadStore(Store);
    resources_ = new ResourceRecord(Resources);
    boot_ = new BootTableRecord(BootTables);
    InstallClock(MakeVirtualClock());
  }
  static void TearDownTestSuite() {
    InstallClock(MakeMonotonicClock());
    delete store_;
    delete resources_;
    delete boot_;
    LoadedDemoSuite::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_NE(store_, nullptr);
    Store = *store_;
    Resources = *resources_;
    BootTables = *boot_;
    test::OffscreenApp(1);
    ResetGameState();
    ResetScripts();
    ResetSceneControl();
    ResetSceneRequests();
    ResetMessages();
    ResetMessageWindow();
    ResetHubShared();
    ResetHub();
    ResetSubScenes();
    ResetInstallerState();
    ResetSkillEffects();
    Boot.BusterMax = 0;
    Sound.MasterLevel = 0;
    Input = InputState{};
    RestoreTableRecords();
    LoadGame();
    LoadPlaceData();
    RebuildOwnedItems();
    ASSERT_TRUE(WriteScratchpadFile());
  }

  // One frame of `step` with `key` pressed (and held for this frame only).
  template <class Step>
  void Frame(Step step, uint32_t key = 0) {
    Input.KeyEvent = key;
    Input.HeldKeys = key;
    ::vyr::Frame.FrameTimeMs = NowMs();
    ClearEffectsStartedThisFrame();
    step();
    Input.HeldKeys = 0;
    ::vyr::Frame.FrameCounter += 1;
  }

  // Header word `word` of Vyr.sp as the file holds it now.
  static int32_t FileHeaderWord(int32_t word) {
    const std::string bytes = test::ReadFile(DataDir() / "Vyr.sp");
    const size_t at = size_t(kFileHeaderSize + 4 * word);
    return int32_t(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                   uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3])));
  }

  static std::string Line0() { return MessageLinesUtf8()[0]; }

  // A press followed by a frame without keys, so the list's auto-repeat starts afresh.
  template <class Step>
  void Tap(Step step, uint32_t key) {
    Frame(step, key);
    Frame(step);
  }

  static int32_t ChipCount(int32_t entry) {
    return Chips.ChipEntryTable[size_t(entry)] >> 16 & 0xFF;
  }
  static int32_t ItemCount(int32_t entry) { return Items.ItemTable[size_t(entry)] >> 16 & 0xFF; }

  static ScratchpadStore* store_;
  static ResourceRecord* resources_;
  static BootTableRecord* boot_;
};

ScratchpadStore* SubScenes::store_ = nullptr;
ResourceRecord* SubScenes::resources_ = nullptr;
BootTableRecord* SubScenes::boot_ = nullptr;

// ---- In-game options ----

TEST_F(SubScenes, OptionsSettingsWrapAndReachTheFileAtOnce) {
  Sound.MasterLevel = 0;
  Scene.OptionsOpen = 1;
  Frame(OptionsStep);
  EXPECT_EQ(Scene.OptionsOpen, 11);
  Frame(OptionsStep, KEY_DOWN);  // to "Sound:"
  // RIGHT from High wraps to Off, LEFT from Off wraps to High, A acts as RIGHT.
  const struct {
    uint32_t key;
    int32_t level;
  } steps[] = {{KEY_RIGHT, 3}, {KEY_LEFT, 0}, {KEY_A, 3}, {KEY_A, 2}, {KEY_LEFT, 3}};
  for (const auto& s : steps) {
    Frame(OptionsStep, s.key);
    EXPECT_EQ(Sound.MasterLevel, s.level);
    EXPECT_EQ(FileHeaderWord(kHeaderSoundLevel), s.level);
  }
  Frame(OptionsStep, KEY_UP);
  Frame(OptionsStep, KEY_A);
  EXPECT_EQ(Boot.BusterMax, 1);
  EXPECT_EQ(FileHeaderWord(kHeaderBusterMax), 1);
  Frame(OptionsStep, KEY_LEFT);
  EXPECT_EQ(FileHeaderWord(kHeaderBusterMax), 0);
  // "Return to Title Screen" from the title closes without a question.
  Frame(OptionsStep, KEY_DOWN);
  Frame(OptionsStep, KEY_DOWN);
  Frame(OptionsStep, KEY_A);
  EXPECT_EQ(Scene.OptionsOpen, 0);
  EXPECT_EQ(Options.OptionsDialog, 0);
}

TEST_F(SubScenes, OptionsFromTheMenuReachOnlyTheFirstThreeEntries) {
  Scene.OptionsOpen = 2;
  Frame(OptionsStep);
  EXPECT_EQ(Scene.OptionsOpen, 12);
  Frame(OptionsStep, KEY_UP);
  EXPECT_EQ(Options.OptionsCursor, 2);
  Frame(OptionsStep, KEY_DOWN);
  EXPECT_EQ(Options.OptionsCursor, 0);
  Frame(OptionsStep, KEY_UP);
  Frame(OptionsStep, KEY_A);  // "Return to Title Screen" asks from the menu
  EXPECT_EQ(Options.OptionsDialog, 1);
  EXPECT_EQ(Scene.ChoiceMode, 1);
  Frame(OptionsStep, KEY_B);  // B does nothing while a dialogue is open
  EXPECT_EQ(Options.OptionsDialog, 1);
  Frame(OptionsStep, KEY_RIGHT);  // no save: asks whether to go back without it
  Frame(OptionsStep, KEY_A);
  EXPECT_EQ(Options.OptionsDialogStep, 1);
  Frame(OptionsStep, KEY_A);  // its second option is selected first: back to the list
  EXPECT_EQ(Options.OptionsDialog, 0);
  Frame(OptionsStep, KEY_B);
  EXPECT_EQ(Scene.OptionsOpen, 0);
  EXPECT_TRUE(Options.MenuRepaint);
}

TEST_F(SubScenes, ReturnToTitleSavesOrDiscardsAsChosen) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save);
    LoadGame();
    const int32_t saved = Player.Varnos;
    Player.Varnos = saved + 77;
    Scene.OptionsOpen = 2;
    Scene.GameMode = kModeTerminal;
    Frame(OptionsStep);
    Options.OptionsCursor = 2;
    Frame(OptionsStep, KEY_A);
    if (!save) {
      Frame(OptionsStep, KEY_RIGHT);
      Frame(OptionsStep, KEY_A);
      Frame(OptionsStep, KEY_LEFT);
    }
    Frame(OptionsStep, KEY_A);
    EXPECT_EQ(Scene.GameMode, kModeTitle);
    EXPECT_EQ(Scene.OptionsOpen, 0);
    EXPECT_EQ(Player.Varnos, save ? saved + 77 : saved);
    LoadGame();
    EXPECT_EQ(Player.Varnos, save ? saved + 77 : saved);
  }
}

TEST_F(SubScenes, ReturnToTitleWithASaveThatCannotBeWrittenSaysSoAndStays) {
  // Vyr.sp cannot be written: a folder stands where the file should be.
  const fs::path save = DataDir() / "Vyr.sp";
  fs::remove(save);
  fs::create_directory(save);
  Player.Varnos += 77;
  const int32_t varnos = Player.Varnos;
  Scene.OptionsOpen = 2;
  Scene.GameMode = kModeTerminal;
  Frame(OptionsStep);
  Options.OptionsCursor = 2;
  Frame(OptionsStep, KEY_A);
  Frame(OptionsStep, KEY_A);  // YES: save, then the title
  EXPECT_EQ(Messages.LastMessageNumber, 128);
  EXPECT_EQ(Sound.EffectsStartedThisFrame & (1u << kSoundReceived), 0u);
  EXPECT_EQ(Scene.GameMode, kModeTerminal);
  EXPECT_EQ(Scene.OptionsOpen, 12);
  Frame(OptionsStep, KEY_A);
  EXPECT_EQ(Options.OptionsDialog, 0);
  EXPECT_EQ(Scene.OptionsOpen, 12);
  EXPECT_EQ(Player.Varnos, varnos);  // the unsaved game is still in hand
  fs::remove(save);
  test::WriteFile(save, "");  // the next test's set-up saves over a file again
}

// Walks a server dialogue to its exchange: A on the first message, LEFT and A on the
// question(s), then the frame that acts without a key.
void RunToExchange(int32_t entry, int32_t questions,
                   const std::function<void(std::function<void()>, uint32_t)>& frame) {
  Options.OptionsCursor = entry;
  frame(OptionsStep, KEY_A);
  frame(OptionsStep, KEY_A);
  for (int32_t q = 0; q < questions; ++q) {
    frame(OptionsStep, KEY_LEFT);
    frame(OptionsStep, KEY_A);
  }
  frame(OptionsStep, 0);
}

TEST_F(SubScenes, ServerEntriesActOnTheOutcomeAndNeverOnAStaleOne) {
  auto frame = [this](std::function<void()> step, uint32_t key) { Frame(step, key); };
  const struct {
    int32_t entry, questions;
    std::optional<int32_t> outcome;  // none: no exchange is available
    int32_t message;
    uint32_t source;
    int32_t step;
  } cases[] = {
      {3, 1, std::nullopt, 9, 10, 4}, {3, 1, 3, 75, 3, 7},   {3, 1, 120, 7, 10, 8},
      {3, 1, 141, 191, 3, 3},         {3, 1, 150, 8, 10, 3}, {4, 2, std::nullopt, 9, 10, 5},
      {4, 2, 140, 192, 3, 4},         {4, 2, 150, 8, 10, 4}, {4, 2, 77, 9, 10, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "entry " << c.entry << " outcome " << c.outcome.value_or(-1));
    ResetOptionsService();
    if (c.outcome) {
      auto set = [o = *c.outcome] { TaskStatus() = o; };
      OptionsService.SaveExchange = set;
      OptionsService.LoadExchange = set;
    }
    TaskStatus() = 3;  // a success left over from an earlier operation
    Scene.OptionsOpen = 1;
    Options = OptionsRecord{};
    Frame(OptionsStep);
    const std::string before = test::ReadFile(DataDir() / "Vyr.sp");
    RunToExchange(c.entry, c.questions, frame);
    EXPECT_EQ(Options.OptionsDialogStep, c.step);
    EXPECT_EQ(Messages.LastMessageNumber, c.message);
    EXPECT_EQ(Messages.LastMessageSource, c.source);
    if (c.entry == 4 && !c.outcome) {
      // No copy from the service: the save is left as it was.
      EXPECT_EQ(test::ReadFile(DataDir() / "Vyr.sp"), before);
      EXPECT_NE(MessageLinesUtf8()[1].find("200"), std::string::npos);
    }
  }
}

TEST_F(SubScenes, ALoadedGameIsRestoredAndSaved) {
  OptionsService.LoadExchange = [] {
    Player.Varnos = 4321;  // the received game
    TaskStatus() = 3;
  };
  auto frame = [this](std::function<void()> step, uint32_t key) { Frame(step, key); };
  Scene.OptionsOpen = 1;
  Frame(OptionsStep);
  RunToExchange(4, 2, frame);
  EXPECT_EQ(Messages.LastMessageNumber, 81);
  EXPECT_EQ(Options.OptionsDialogStep, 8);
  EXPECT_EQ(FileHeaderWord(kHeaderInstalling), 0);
  LoadGame();
  EXPECT_EQ(Player.Varnos, 4321);
}

TEST_F(SubScenes, RestartPutsANewGameInPlaceAndSavesIt) {
  auto frame = [this](std::function<void()> step, uint32_t key) { Frame(step, key); };
  Player.Varnos = 999;
  SaveGame(false);
  Scene.OptionsOpen = 1;
  Frame(OptionsStep);
  RunToExchange(5, 2, frame);
  EXPECT_EQ(Messages.LastMessageNumber, 87);
  EXPECT_EQ(FileHeaderWord(kHeaderInstalling), 0);
  EXPECT_EQ(Progress.ChapterMarker, -1);
  LoadGame();
  EXPECT_EQ(Player.Varnos, 0);
  EXPECT_EQ(Progress.ChapterCounter, 1);
  EXPECT_EQ(Progress.ChapterMarker, -1);

  // A failed install offers a retry; refusing it ends the run with status 1.
  Resources.ResourceIndex.erase("data/scenario/1/m.dat");
  SetEndProcessHandler([](int status) { throw EndedProcess{status}; });
  Options = OptionsRecord{};
  Scene.OptionsOpen = 1;
  Frame(OptionsStep);
  RunToExchange(5, 2, frame);
  EXPECT_EQ(Messages.LastMessageNumber, 88);
  Frame(OptionsStep, KEY_A);
  Frame(OptionsStep, KEY_RIGHT);
  Frame(OptionsStep, KEY_A);
  EXPECT_EQ(Messages.LastMessageNumber, 98);
  int status = -1;
  try {
    Frame(OptionsStep, KEY_A);
  } catch (const EndedProcess& e) {
    status = e.status;
  }
  SetEndProcessHandler(nullptr);
  EXPECT_EQ(status, 1);
}

// ---- Request board ----

class BoardScene : public SubScenes {
 protected:
  void Open() {
    Player.CurrentPlace = 4;
    Scene.ReturnMode = kModeLocationHub;
    Scene.GameMode = kModeRequestBoard;
    Frame(RequestBoardStep);
  }
  // Reveals the message being typed and acts on it with A (two presses).
  void A() {
    RevealWholeMessage();
    Frame(RequestBoardStep, KEY_A);
  }
  void Key(uint32_t key) { Frame(RequestBoardStep, key); }
  void Down(int32_t rows) {
    for (int32_t k = 0; k < rows; ++k) Tap(RequestBoardStep, KEY_DOWN);
  }
};

TEST_F(BoardScene, NothingOnOfferShowsMessage66AndAReturnsToThePlace) {
  Progress.ClearedRequests = {0xFFFFFFFFu, 0xFFFFFFFEu};
  Open();
  // Opening the board marks header word 50, in the file too.
  EXPECT_EQ(FileHeaderWord(kHeaderBoardVisited), -1);
  EXPECT_EQ(Messages.LastMessageNumber, 66);
  EXPECT_EQ(Messages.BoardPhase, 1);
  A();
  A();
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
}

TEST_F(BoardScene, EachEntryShowsItsOwnPagesThenAcceptingInstallsAndSaves) {
  Open();
  ASSERT_EQ(Messages.BoardPhase, 3);
  EXPECT_EQ(Board.Titles[1], "Noisy Vending Machine");
  Down(1);
  EXPECT_EQ(Board.List.Cursor, 1);
  A();
  EXPECT_EQ(Line0(), "From: the Net Cafe clerk");
  // The board's own texts show whole on their first frame.
  Key(0);
  EXPECT_TRUE(MessageWindow.Complete);
  EXPECT_EQ(MessageWindow.ShownBytes[0], int32_t(Line0().size()));
  A();
  EXPECT_EQ(Line0(), "Something must have crept");
  A();
  EXPECT_EQ(Line0(), "Reward: free drinks for");
  A();
  EXPECT_EQ(Messages.BoardPhase, 8);
  Key(0);
  EXPECT_TRUE(MessageWindow.CursorShown);
  A();  // YES is selected first
  EXPECT_EQ(Messages.LastMessageNumber, 63);
  // "Installing" is drawn for a frame, without an arrow, before the install holds the game.
  Key(0);
  EXPECT_EQ(Messages.LastMessageNumber, 63);
  EXPECT_EQ(MessageWindow.ShownBytes[0], int32_t(Line0().size()));
  EXPECT_FALSE(MessageWindow.ArrowShown);
  EXPECT_EQ(Progress.CurrentRequest, 0);
  Key(0);
  EXPECT_EQ(Messages.LastMessageNumber, 68);
  EXPECT_EQ(Progress.CurrentRequest, 2);
  EXPECT_EQ(FileHeaderWord(kHeaderRequestId), 2);
  EXPECT_EQ(FileHeaderWord(kHeaderInstalling), 0);
  A();
  EXPECT_EQ(Messages.BoardPhase, 3);
  Progress.CurrentRequest = 0;
  LoadGame();
  EXPECT_EQ(Progress.CurrentRequest, 2);
}

TEST_F(BoardScene, AcceptingWithARequestInProgressGoesThroughTheGiveUpQuestions) {
  Progress.CurrentRequest = 1;
  Open();
  // The current request's own pages, then the give-up question; NO keeps it.
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 60);
  A();
  EXPECT_EQ(Line0(), "From: the neighbour");
  A();
  A();
  EXPECT_EQ(Line0(), "Reward: a chip of my own");
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 62);
  Key(KEY_RIGHT);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 60);
  RevealWholeMessage();
  Key(KEY_B);
  EXPECT_EQ(Messages.BoardPhase, 3);

  // Accepting another: the notice, the questions, and no install until the give-up.
  Down(2);
  for (int k = 0; k < 4; ++k) A();
  ASSERT_EQ(Messages.BoardPhase, 8);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 59);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 60);
  Key(KEY_RIGHT);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 61);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 62);
  EXPECT_EQ(Progress.CurrentRequest, 1);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 64);
  EXPECT_EQ(Progress.CurrentRequest, 0);
  A();
  EXPECT_EQ(Messages.BoardPhase, 3);
}

TEST_F(BoardScene, AFailedInstallShowsMessage58AndLeavesTheRequestUnchanged) {
  Resources.ResourceIndex.erase("data/quest/2/e.jar");
  Open();
  Down(1);
  for (int k = 0; k < 5; ++k) A();
  Key(0);
  Key(0);
  EXPECT_EQ(Messages.LastMessageNumber, 58);
  EXPECT_EQ(Messages.BoardPhase, -5);
  EXPECT_EQ(Progress.CurrentRequest, 0);
  A();
  EXPECT_EQ(Messages.BoardPhase, -6);
  Key(KEY_RIGHT);
  A();
  EXPECT_EQ(Messages.BoardPhase, -7);
  A();
  EXPECT_EQ(Messages.BoardPhase, 3);
  EXPECT_EQ(Progress.CurrentRequest, 0);
}

TEST_F(BoardScene, APageOpeningWithTheMarkerEndsThePagesAndLScrollsToTheTop) {
  Open();
  Down(3);
  A();
  EXPECT_EQ(Messages.BoardPhase, 100);
  A();
  EXPECT_EQ(Messages.BoardPhase, 3);
  Tap(RequestBoardStep, KEY_L);
  EXPECT_EQ(Board.List.Cursor, 0);
  Tap(RequestBoardStep, KEY_L);
  EXPECT_EQ(Board.List.Cursor, 0);
}

// ---- Shop ----

class ShopScene : public SubScenes {
 protected:
  void Open(int32_t shop) {
    Player.CurrentPlace = 4;
    Scene.ReturnMode = kModeLocationHub;
    Scene.GameMode = kModeShop;
    OpenShop(shop);
    Frame(ShopStep);
  }
  void A() {
    RevealWholeMessage();
    Frame(ShopStep, KEY_A);
  }
  void Buy() {
    A();
    A();
  }
  void Down(int32_t rows) {
    for (int32_t k = 0; k < rows; ++k) Tap(ShopStep, KEY_DOWN);
  }
};

TEST_F(ShopScene, BuyingTheLastUnitRemovesTheSlotAfterTheNoticeAndKeepsTheCursorInside) {
  Open(0);
  World.ShopStock[0][8] = 1;
  Open(0);
  ASSERT_EQ(Shop.Visible.size(), 9u);
  Down(8);
  const int32_t varnos = Player.Varnos;
  const int32_t owned = ItemCount(10);
  Buy();
  EXPECT_EQ(Shop.SubState, 2);
  // Item entry 10: item kind 2 in variant 0.
  EXPECT_EQ(Line0(), "Got " + BootTables.ItemNames[2].Name + "!");
  EXPECT_EQ(Shop.Visible.size(), 9u);  // still listed while the notice shows
  EXPECT_EQ(Player.Varnos, varnos - 600);
  EXPECT_EQ(ItemCount(10), owned + 1);
  A();
  EXPECT_EQ(Shop.SubState, 0);
  EXPECT_EQ(Shop.Visible.size(), 8u);
  EXPECT_EQ(Shop.List.Cursor, 7);
  EXPECT_EQ(World.ShopStock[0][8], 0);
}

TEST_F(ShopScene, AStockOf100NeverFalls) {
  Open(0);
  Down(1);
  for (int k = 0; k < 3; ++k) {
    Buy();
    A();
  }
  EXPECT_EQ(ItemCount(0), 5);
  EXPECT_EQ(World.ShopStock[0][1], 100);
  EXPECT_EQ(Shop.Goods[1].Stock, 100);
}

TEST_F(ShopScene, TooLittleMoneyOrAFullBagChangesNothing) {
  const struct {
    int32_t shop, row, money, itemZero, message;
  } cases[] = {
      {0, 0, 50, 0, 104},     // a chip for 300 Varnos with 50
      {6, 0, 5, 0, 109},      // an item for 20 Skorlets with 5
      {0, 1, 5000, 99, 112},  // an item already held 99 times
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Player.Varnos = c.shop == 6 ? 1000 : c.money;
    Player.Skorlets = c.shop == 6 ? c.money : 1000;
    Items.ItemTable[0] = (Items.ItemTable[0] & ~0xFF0000) | c.itemZero << 16;
    Open(c.shop);
    Down(c.row);
    const ChipStateRecord chips = Chips;
    const ItemStateRecord items = Items;
    const PlayerRecord player = Player;
    Buy();
    EXPECT_EQ(Messages.LastMessageNumber, c.message);
    EXPECT_EQ(Chips, chips);
    EXPECT_EQ(Items, items);
    EXPECT_EQ(Player, player);
    A();
    EXPECT_EQ(Shop.SubState, 0);
  }
}

TEST_F(ShopScene, AnEmptyListIgnoresTheListKeysAndA) {
  Open(1);
  EXPECT_TRUE(Shop.Visible.empty());
  Tap(ShopStep, KEY_DOWN);
  Frame(ShopStep, KEY_A);
  EXPECT_EQ(Shop.SubState, 0);
  EXPECT_EQ(Shop.List.Cursor, 0);
  Frame(ShopStep, KEY_B);
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
}

TEST_F(ShopScene, TheChipCounterListsSeenChipsAndHandsOverThroughTwoNotices) {
  Open(8);
  std::vector<int32_t> listed;
  for (int32_t k : Shop.Visible) listed.push_back(Shop.Goods[size_t(k)].Value);
  // The library has seen the starter folder's chips: goods j, for each seen chip j + 2.
  EXPECT_EQ(listed, (std::vector<int32_t>{7, 10, 13, 16, 25, 28, 2, 440, 385, 95, 460, 463, 466,
                                          475, 477, 480, 489}));
  const int32_t before = ChipCount(28);
  Down(5);
  Player.Varnos = 6000;
  Buy();
  EXPECT_EQ(Shop.SubState, 5);
  A();
  EXPECT_EQ(Shop.SubState, 6);
  A();
  EXPECT_EQ(Shop.SubState, 2);
  EXPECT_EQ(ChipCount(28), before + 1);
  EXPECT_EQ(Player.Varnos, 1000);
  A();
  EXPECT_EQ(Shop.Visible.size(), 17u);
}

// ---- Chip trader ----

class TraderScene : public SubScenes {
 protected:
  void Open(int32_t table) {
    Player.CurrentPlace = 4;
    Scene.ReturnMode = kModeLocationHub;
    Scene.GameMode = kModeChipTrader;
    OpenChipTrader(table);
    Frame(ChipTraderStep);
  }
  void A() {
    RevealWholeMessage();
    Frame(ChipTraderStep, KEY_A);
  }
};

TEST_F(TraderScene, TheClassOfAPoolEntryIsItsChipRecordsByte1) {
  Open(0);
  for (int32_t word : Trader.Pool) {
    const int32_t entry = word & 0xFFFF;
    if (entry == 0) continue;
    EXPECT_EQ(word >> 16, BootTables.ChipData[size_t(ChipNumberOfEntry(entry))].Byte1) << entry;
  }
  EXPECT_EQ(Trader.Pool[0] & 0xFFFF, 7);
}

TEST_F(TraderScene, AnEmptyPackPlaysTheErrorSoundAndChangesNothing) {
  Chips.ChipEntryTable.fill(0);
  Open(0);
  Frame(ChipTraderStep, KEY_A);
  EXPECT_NE(Sound.EffectsStartedThisFrame & (1u << kSoundError), 0u);
  EXPECT_TRUE(Trader.Inserted.empty());
  EXPECT_EQ(Trader.TraderState, 0);
}

TEST_F(TraderScene, BReturnsTheLastInsertedChipFirst) {
  // A pack of two copies each of entries 7, 10 and 13.
  for (int32_t& entry : Chips.ChipEntryTable) entry &= 0xFFFF;
  for (size_t entry : {7u, 10u, 13u}) Chips.ChipEntryTable[entry] |= 2 << 16;
  Open(0);
  ASSERT_EQ(Trader.Pack, (std::vector<int32_t>{7, 10, 13}));
  A();                            // entry 7
  Tap(ChipTraderStep, KEY_DOWN);  // 7 still has a copy: the cursor moves to 10
  A();                            // entry 10
  EXPECT_EQ(Trader.Inserted, (std::vector<int32_t>{7, 10}));
  EXPECT_EQ(ChipCount(10), 1);
  Frame(ChipTraderStep, KEY_B);
  EXPECT_EQ(Trader.Inserted, (std::vector<int32_t>{7}));
  EXPECT_EQ(ChipCount(10), 2);
  Frame(ChipTraderStep, KEY_B);
  Frame(ChipTraderStep, KEY_B);
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
  EXPECT_EQ(ChipCount(7), 2);
}

TEST_F(TraderScene, ATradeGivesAPrizeOfTheDrawnClassOrLowerAndSavesIt) {
  Open(0);
  // Only class 1 chips in the pool: every draw falls back to one of them.
  for (int32_t& word : Trader.Pool) {
    if ((word >> 16) != 1) word = 0;
  }
  A();
  A();
  A();
  ASSERT_TRUE(Trader.Asking);
  EXPECT_EQ(Messages.LastMessageNumber, 105);
  A();  // YES
  EXPECT_EQ(Trader.TraderState, 1);
  EXPECT_TRUE(Trader.Inserted.empty());
  ASSERT_NE(Trader.Prize, 0);
  EXPECT_EQ(BootTables.ChipData[size_t(ChipNumberOfEntry(Trader.Prize))].Byte1, 1);
  const int32_t prize = Trader.Prize;
  const int32_t before = ChipCount(prize);
  A();
  EXPECT_EQ(Trader.TraderState, 2);
  EXPECT_EQ(ChipCount(prize), before + 1);
  ResetChipState();
  LoadGame();
  EXPECT_EQ(ChipCount(prize), before + 1);
  A();
  EXPECT_EQ(Trader.TraderState, 3);
  // The question's two lines show at once, its choice cursor with them.
  Frame(ChipTraderStep);
  EXPECT_EQ(Trader.TraderState, 4);
  EXPECT_EQ(MessageWindow.ShownBytes[1], int32_t(MessageLinesUtf8()[1].size()));
  EXPECT_GT(MessageWindow.ShownBytes[1], 0);
  EXPECT_EQ(MessageWindow.ShownBytes[2], 0);
  EXPECT_TRUE(MessageWindow.CursorShown);
  Frame(ChipTraderStep, KEY_RIGHT);
  A();
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
}

TEST_F(TraderScene, APoolWithNothingToGiveCallsTheTradeOff) {
  Open(0);
  std::fill(Trader.Pool.begin(), Trader.Pool.end(), 0);
  const ChipStateRecord chips = Chips;
  A();
  A();
  A();
  A();
  EXPECT_EQ(Trader.TraderState, 5);
  EXPECT_EQ(Trader.Prize, 0);
  EXPECT_EQ(Chips.ChipEntryTable, chips.ChipEntryTable);
  A();
  EXPECT_EQ(Trader.TraderState, 0);
}

// ---- Item tuner ----

class TunerScene : public SubScenes {
 protected:
  void Open() {
    Scene.ReturnMode = kModeField;
    Scene.GameMode = kModeItemTuner;
    ResetItemTuner();
    Frame(ItemTunerStep);
  }
  void A() {
    RevealWholeMessage();
    Frame(ItemTunerStep, KEY_A);
  }
  void SetCount(int32_t entry, int32_t count) {
    Items.ItemTable[size_t(entry)] = (Items.ItemTable[size_t(entry)] & ~0xFF0000) | count << 16;
    RebuildOwnedItems();
  }
};

TEST_F(TunerScene, TheVariantCursorNeverOffersTheOwnVariant) {
  const struct {
    int32_t entry;
    std::vector<int32_t> right, left;
  } cases[] = {
      {0, {1, 2, 3, 4, 1}, {1, 4, 3, 2, 1}},
      {7, {0, 1, 3, 4, 0}, {0, 4, 3, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    Items.ItemTable.fill(0);
    for (int32_t k = 0; k < kItemCount; ++k) Items.ItemTable[size_t(k)] = k / 5 | (k % 5) << 8;
    SetCount(c.entry, 1);
    Open();
    A();
    ASSERT_EQ(Tuner.SubState, 1);
    for (const auto& [key, seen] : {std::pair{KEY_RIGHT, c.right}, std::pair{KEY_LEFT, c.left}}) {
      Tuner.TunerVariant = seen[0];
      for (size_t k = 1; k < seen.size(); ++k) {
        Frame(ItemTunerStep, key);
        EXPECT_EQ(Tuner.TunerVariant, seen[k]);
      }
    }
  }
}

// Rows of the message window's text area (x 55..235) holding dark ink, at scale 1.
std::vector<int32_t> InkRows(AppContext& app) {
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> px = test::ScreenPixels(app, w, h);
  std::vector<int32_t> rows;
  for (int32_t y = 186; y < 236; ++y) {
    for (int32_t x = 55; x < 236; ++x) {
      const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      if (p[0] < 96 && p[1] < 96 && p[2] < 96) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST_F(TunerScene, TheListsHelpIsShownWholeOnEveryFrame) {
  AppContext& app = test::OffscreenAppWithFont();
  const GraphicsState state = *ScreenGraphics.state();  // set again after each Open()
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    if (empty) {
      for (int32_t& item : Items.ItemTable) item &= 0xFFFF;
      RebuildOwnedItems();
    }
    Open();
    ScreenGraphics.Init(state);
    for (int32_t frame = 0; frame < 3; ++frame) {
      Frame(ItemTunerStep);
      EXPECT_EQ(Messages.LastMessageNumber, empty ? 190 : 181);
      ASSERT_GT(Line0().size(), 0u);
      EXPECT_EQ(MessageWindow.ShownBytes[0], int32_t(Line0().size()));
      // The captured frame has the text's ink in the first line's row of the window.
      const std::vector<int32_t> rows = InkRows(app);
      ASSERT_FALSE(rows.empty());
      EXPECT_LT(rows.front(), 191 + 15);
    }
  }
}

TEST_F(TunerScene, BAtTheVariantAndNoAtTheFeeGoBackToTheList) {
  Items.ItemTable[0] |= 1 << 16;
  RebuildOwnedItems();
  const int32_t skorlets = Player.Skorlets;
  const ItemStateRecord items = Items;
  Open();
  A();
  ASSERT_EQ(Tuner.SubState, 1);
  Frame(ItemTunerStep, KEY_B);
  EXPECT_EQ(Tuner.SubState, 0);
  EXPECT_EQ(Scene.GameMode, kModeItemTuner);
  A();
  A();
  ASSERT_EQ(Tuner.SubState, 2);
  // B at the fee question goes back one step, to the variant.
  Frame(ItemTunerStep, KEY_B);
  EXPECT_EQ(Tuner.SubState, 1);
  A();
  Frame(ItemTunerStep, KEY_RIGHT);
  A();  // NO
  EXPECT_EQ(Tuner.SubState, 0);
  EXPECT_EQ(Scene.ChoiceMode, 0);
  EXPECT_EQ(Player.Skorlets, skorlets);
  EXPECT_EQ(Items, items);
}

TEST_F(TunerScene, EachRowShowsItsItemInItsVariantsColours) {
  // The body colours of palette sets 90..94, which the boot gives sheets 50..54.
  const uint8_t body[5][3] = {{0xc8, 0xc8, 0xc8},
                              {0xf0, 0x48, 0x48},
                              {0x48, 0xc0, 0x48},
                              {0x48, 0x80, 0xf0},
                              {0xf0, 0xd8, 0x40}};
  AppContext& app = test::OffscreenApp(1);
  // The sheets and palette sets as the boot loads them from the demo data.
  LoadBootSheets([](int32_t, int32_t) {});
  for (int32_t v = 0; v < kSkillVariantCount; ++v) {
    SCOPED_TRACE(v);
    for (int32_t& item : Items.ItemTable) item &= 0xFFFF;
    Items.ItemTable[size_t(5 + v)] |= 1 << 16;  // item 1 in variant v, alone in the list
    RebuildOwnedItems();
    Open();
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> px = test::ScreenPixels(app, w, h);
    // A point inside item 1's card, left of its letter: row 0's icon starts at (28, 12).
    const uint8_t* p = &px[(size_t(12 + 3) * size_t(w) + size_t(28 + 3)) * 4];
    EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}),
              (std::array<uint8_t, 3>{body[v][0], body[v][1], body[v][2]}));
  }
  Images.Reset();
  Sheets.Reset();
  Palettes.Reset();
}

TEST_F(TunerScene, TooFewSkorletsChangesNothing) {
  Player.Skorlets = 10;
  Open();
  const ItemStateRecord items = Items;
  A();
  A();
  A();  // YES to the fee of 50
  EXPECT_EQ(Tuner.SubState, 5);
  EXPECT_EQ(Messages.LastMessageNumber, 187);
  EXPECT_EQ(Player.Skorlets, 10);
  EXPECT_EQ(Items, items);
  A();
  EXPECT_EQ(Tuner.SubState, 0);
}

TEST_F(TunerScene, TuningTheLastUnitRebuildsTheListInTableOrderAfterTheWait) {
  // Two of item entry 0 and one of entry 5.
  for (int32_t& item : Items.ItemTable) item &= 0xFFFF;
  Items.ItemTable[0] |= 2 << 16;
  Items.ItemTable[5] |= 1 << 16;
  RebuildOwnedItems();
  Open();
  ASSERT_EQ(Items.OwnedItemCount, 2);  // entries 0 and 5
  Tap(ItemTunerStep, KEY_DOWN);
  A();  // Energy, variant 0: the new variant starts at 1
  Frame(ItemTunerStep, KEY_RIGHT);
  Frame(ItemTunerStep, KEY_RIGHT);
  EXPECT_EQ(Tuner.TunerVariant, 3);
  A();
  EXPECT_EQ(Messages.LastMessageNumber, 183);
  const int32_t skorlets = Player.Skorlets;
  A();
  EXPECT_EQ(Tuner.SubState, 3);
  EXPECT_EQ(Player.Skorlets, skorlets - 150);
  EXPECT_EQ(ItemCount(5), 0);
  EXPECT_EQ(ItemCount(8), 1);
  EXPECT_EQ(Items.OwnedItemCount, 2);
  EXPECT_EQ(Items.OwnedItems[0], 0);
  EXPECT_EQ(Items.OwnedItems[1], 8);
  const int64_t start = NowMs();
  Frame(ItemTunerStep);
  EXPECT_GE(NowMs() - start, 500);
  EXPECT_EQ(Tuner.SubState, 4);
  EXPECT_EQ(Messages.LastMessageNumber, 185);
  A();
  EXPECT_EQ(Tuner.SubState, 0);
  Frame(ItemTunerStep, KEY_B);
  EXPECT_EQ(Scene.GameMode, kModeField);
}

}  // namespace
}  // namespace vyr
