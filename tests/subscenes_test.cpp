// The sub-scenes (options, request board, shop, chip trader, item tuner) stepped frame by frame
// on the demo content, which the builder makes from content/demo.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "game/boot.h"
#include "game/chip_trader.h"
#include "game/hub.h"
#include "game/ingame_options.h"
#include "game/item_tuner.h"
#include "game/message_window.h"
#include "game/request_board.h"
#include "game/scene_flow.h"
#include "game/scripts.h"
#include "game/shop.h"
#include "game/subscenes.h"
#include "packed_content.h"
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
#include "runtime/sound.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct EndedProcess {
  int status;
};

class SubScenes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path dir = test::TempDir();
    fs::copy(fs::path(VYR_SOURCE_DIR) / "content/demo", dir / "content",
             fs::copy_options::recursive);
    const json manifest = json::parse(test::ReadFile(dir / "content/pack.json"));
    ASSERT_EQ(test::LoadPackedContent(manifest, dir), "");
    test::OffscreenApp(1);
    BuildGameTables();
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

}  // namespace
}  // namespace vyr
