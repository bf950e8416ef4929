// The event-script machine run on banks the content builder assembled from script text, and
// on hand-made banks for the damage the builder refuses to write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "resources/game_state.h"
#include "scripts/message_window.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "resources/pack_rules.h"
#include "boot_content.h"
#include "packed_content.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

uint32_t Word(int kind, int a, int b = 0, int c = 0, int d = 0) {
  return uint32_t(kind | a << 2 | b << 8 | c << 16 | d << 26);
}

std::vector<uint8_t> Bytes(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
  return out;
}

// Bank 2 (segment 14): the scripts most tests run.
constexpr const char* kBank2 = R"(# scripts of the tests
script 1            # a message, then the end
  msg 1 src=3 portrait=5
  end 0
script 2            # display and sound: a wait, music, a white screen
  wait 3
  music 2
  show 2 0
  end 4
script 3            # data: money, progress, a figure
  data 7 0 5
  data 8 0 7
  data 14 2
  data 30 0
  data 22 9 3 4
  end 1
script 4            # a choice: the first option starts script 5
  choice 5
  msg 2 src=3 portrait=31
  end 9
script 5
  end 8
script 6            # jumps to itself for ever
  data 28 6 0 9
script 7            # operands that index nothing
  data 0 21 0 1
  data 0 0 4 1
  data 1 72 0 1
  data 1 0 10 1
  data 3 20 0 5
  data 6 0 600
  data 10 24 0 0
  data 10 0 0 4
  data 14 12
  data 27 2
  data 32 0 7 11
  data 32 2 7 0
  data 30 2 77
  scene 2 3
script 8            # a scene command in the middle ends the script
  scene 4
  data 30 2 5
script 9            # the item tuner
  scene 5
script 10           # the chip trader, table 1
  scene 2 1
script 11           # a battle series from wave row 1
  data 27 1 0 1
  end 0
script 12           # a choice whose first option names no script
  choice 0
  msg 2 src=3 portrait=31
  end 9
)";

class Scripts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto dir = test::TempDir();
    std::filesystem::create_directories(dir / "content");
    test::WriteFile(dir / "content/bank2.txt", kBank2);
    test::WriteFile(dir / "content/bank0.txt", "script 1\n data 30 2 10\n");
    test::WriteFile(dir / "content/bank1.txt",
                    "script 1\n data 30 2 11\n msg 1 src=3 portrait=25\n");
    test::WriteFile(dir / "content/bank3.txt", "script 2\n data 30 2 13\n");
    json manifest = {
        {"jar", {{{"path", "data/new/unused.dat"}, {"text", "-"}}}},
        {"segments",
         {{"11", {{"messages", {nullptr, {"Hello there.", "", ""}, {"", "Yes          No", ""}}}}},
          {"14", {{"scripts", "bank2.txt"}}},
          {"15", {{"scripts", "bank3.txt"}}}}},
        {"scenario",
         {{"scenario_scripts", {{"scripts", "bank0.txt"}}},
          {"request_scripts", {{"scripts", "bank1.txt"}}}}}};
    std::string failure = test::LoadPackedContent(manifest, dir);
    ASSERT_EQ(failure, "");
    saved_ = new ScratchpadStore(Store);
  }
  static void TearDownTestSuite() {
    delete saved_;
    saved_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(saved_, nullptr);
    Store = *saved_;
    ResetScripts();
    ResetGameState();
    ResetSceneControl();
    ResetMessages();
    ResetMessageWindow();
    Input.KeyEvent = 0;
  }

  // Frames until the script ends (or `limit` frames), pressing A whenever a message waits.
  int RunToEnd(int limit = 100) {
    for (int frame = 1; frame <= limit; ++frame) {
      if (ScriptMachine.RunningFlag == kScriptPaused && ScriptMachine.LastKind == 0)
        Input.KeyEvent = KEY_A;
      if (RunScriptFrame() == kScriptEnded) return frame;
    }
    return -1;
  }

  static ScratchpadStore* saved_;
};
ScratchpadStore* Scripts::saved_ = nullptr;

TEST_F(Scripts, EachCommandKindRunsToTheEnd) {
  // Kind 0 and 3: the message waits for A, then the end command.
  StartScript(1, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptPaused);
  EXPECT_EQ(MessageLinesUtf8()[0], "Hello there.");
  EXPECT_EQ(ScriptMachine.Speaker, 5);
  EXPECT_EQ(RunScriptFrame(), kScriptPaused);  // no key: still waiting
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(Scene.SceneRequest, 0);

  // Kind 1: the wait holds the script for its three frames, then the white screen and the end.
  StartScript(2, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptPaused);
  EXPECT_EQ(RunScriptFrame(), kScriptPaused);
  EXPECT_EQ(RunScriptFrame(), kScriptRunning);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
  EXPECT_EQ(ScriptMachine.EffectState, 2);
  EXPECT_EQ(Scene.SceneRequest, 4);

  // Kind 2: every operation lands in one frame; end 1 asks for 2.
  StartScript(3, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
  EXPECT_EQ(Player.Varnos, 500);
  EXPECT_EQ(Player.Skorlets, 7);
  EXPECT_EQ(Progress.ProgressCounters[2], 1);
  EXPECT_EQ(Progress.ScenarioStep, 1);
  EXPECT_EQ(ScriptMachine.FieldFigures[0], (FieldFigure{9, 3 * 30 + 120, 4 * 30 + 124}));
  EXPECT_EQ(Scene.SceneRequest, 2);

  // A scene command ends the script even with words after it.
  StartScript(8, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
  EXPECT_EQ(Scene.SceneRequest, 10);
  EXPECT_EQ(Progress.ScenarioStep, 1);

  StartScript(9, 2);
  RunScriptFrame();
  EXPECT_EQ(Scene.SceneRequest, 6);
  StartScript(10, 2);
  RunScriptFrame();
  EXPECT_EQ(Scene.SceneRequest, 5);
  EXPECT_EQ(ScriptRequests.TraderRequired, 10);

  // A battle series: the first encounter of the row, the HP kept, the script paused.
  World.WaveTable[1] = {44, 45, 46};
  Player.HP = 77;
  StartScript(11, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptRunning);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 1);
  EXPECT_EQ(ScriptRequests.PendingEncounter, 44);
  EXPECT_EQ(ScriptRequests.SeriesRow, 1);
  EXPECT_EQ(ScriptRequests.SavedHp, 77);
  EXPECT_EQ(ScriptRequests.RestoreHpAfterBattle, 1);
}

TEST_F(Scripts, EveryBankSourceLoads) {
  for (auto [bank, number, step] : std::vector<std::tuple<int, int, int>>{
           {0, 1, 10}, {7, 1, 10}, {1, 1, 11}, {2, 3, 1}, {3, 2, 13}}) {
    SCOPED_TRACE(bank);
    Progress.ScenarioStep = 0;
    StartScript(number, bank);
    ASSERT_EQ(ScriptMachine.RunningFlag, kScriptRunning);
    RunScriptFrame();
    EXPECT_EQ(Progress.ScenarioStep, step);
  }
  EXPECT_EQ(ScriptBankCache.ScriptCounts, (std::array<int32_t, 4>{1, 1, 12, 2}));
  EXPECT_EQ(ScriptBankCache.ScriptLengths[3][0], 0);
  EXPECT_EQ(ScriptBankCache.ScriptLengths[3][1], 1);
  // Bank 1 speakers above 19 take the cyber portraits.
  StartScript(1, 1);
  RunScriptFrame();
  EXPECT_EQ(ScriptMachine.Speaker, 125);
}

TEST_F(Scripts, ChoicesAndTyping) {
  struct Case {
    int32_t script;
    std::vector<uint32_t> keys;  // before the confirming A
    int32_t request;             // 8: the first option's script ran; 9: the script went on
  };
  for (const Case& c : std::vector<Case>{{4, {}, 8},
                                         {4, {KEY_RIGHT}, 9},
                                         {4, {KEY_RIGHT, KEY_LEFT}, 8},
                                         {4, {KEY_LEFT, KEY_RIGHT}, 9},
                                         {12, {}, 9}}) {
    SCOPED_TRACE(c.script * 10 + int(c.keys.size()));
    SetUp();
    StartScript(c.script, 2);
    EXPECT_EQ(RunScriptFrame(), kScriptPaused);
    EXPECT_EQ(Scene.ChoiceMode, 1);
    for (uint32_t key : c.keys) {
      Input.KeyEvent = key;
      EXPECT_EQ(RunScriptFrame(), kScriptPaused);
      EXPECT_EQ(Input.KeyEvent, 0u);  // consumed
      EXPECT_EQ(Scene.ChoiceMode, key == KEY_LEFT ? 1 : 2);
    }
    // A while the message types: the whole text shows, nothing else happens.
    Input.KeyEvent = KEY_A;
    EXPECT_EQ(RunScriptFrame(), kScriptPaused);
    EXPECT_EQ(Input.KeyEvent, 0u);
    EXPECT_EQ(Messages.RevealCount, kRevealAll);
    EXPECT_EQ(ScriptMachine.ScriptNumber, c.script);
    EXPECT_NE(Scene.ChoiceMode, 0);
    EXPECT_EQ(RunScriptFrame(), kScriptPaused);  // now complete, waiting
    EXPECT_TRUE(MessageWindow.Complete);
    EXPECT_TRUE(MessageWindow.CursorShown);
    EXPECT_FALSE(MessageWindow.ArrowShown);
    Input.KeyEvent = KEY_A;
    EXPECT_EQ(RunScriptFrame(), kScriptRunning);
    EXPECT_EQ(Scene.ChoiceMode, 0);
    EXPECT_EQ(RunScriptFrame(), kScriptEnded);
    EXPECT_EQ(Scene.SceneRequest, c.request);
  }
}

TEST_F(Scripts, ConditionalJumpConditions) {
  struct Case {
    int32_t d, c;
    void (*make)();
  };
  const std::vector<Case> cases = {
      {0, 3, [] { Player.Varnos = 300; }},
      {1, 6,
       [] {
         Chips.LibraryCounts = {1, 2, 2, 1};
       }},
      {2, 4, [] { Chips.LibraryCounts[0] = 4; }},
      {3, 4, [] { Chips.LibraryCounts[1] = 4; }},
      {4, 4, [] { Chips.LibraryCounts[2] = 4; }},
      {5, 9, [] { Player.Skorlets = 9; }},
      {6, 203, [] { Progress.ProgressCounters[3] = 2; }},
      {7, 0, [] { Progress.RequestCompleted = 1; }},
      {8, 17, [] { Chips.ChipEntryTable[17] = 1 << 16 | 0x0501; }},
      {9, 5, [] { Progress.ScenarioStep = 6; }},
      {10, 5, [] { Progress.RequestStep = 5; }},
      {11, 5, [] { Progress.ScenarioStep = 5; }},
      {12, 5, [] { Progress.RequestStep = 5; }},
      {13, 0, [] { Store.ScratchpadHeader[58] = 1; }},
      {14, 0, [] { Store.ScratchpadHeader[63] = 1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    SetUp();
    EXPECT_FALSE(ScriptCondition(k.d, k.c));
    k.make();
    EXPECT_TRUE(ScriptCondition(k.d, k.c));
  }
  // Near misses: one below the threshold, the equality tests one off, operands past tables.
  Player.Varnos = 299;
  EXPECT_FALSE(ScriptCondition(0, 3));
  Progress.ScenarioStep = 6;
  EXPECT_FALSE(ScriptCondition(11, 5));
  EXPECT_FALSE(ScriptCondition(6, 112));
  EXPECT_FALSE(ScriptCondition(8, 1023));
  EXPECT_FALSE(ScriptCondition(8, -1));
  EXPECT_FALSE(ScriptCondition(6, -5));
  // Unknown conditions never jump, whatever the state.
  for (int32_t d : {15, 20, 31}) {
    Player.Varnos = 1 << 30;
    EXPECT_FALSE(ScriptCondition(d, 0));
  }
}

TEST_F(Scripts, ConditionalJumpStartsTheTarget) {
  Store.DataSegments[15] = Bytes({2, 2, 1, Word(2, 28, 2, 3, 9), Word(3, 0, 5), Word(3, 0, 6)});
  Progress.ScenarioStep = 2;  // below 3: no jump, the next word ends with 5
  StartScript(1, 3);
  RunScriptFrame();
  EXPECT_EQ(Scene.SceneRequest, 5);
  Progress.ScenarioStep = 3;  // jump to script 2, which ends with 6
  StartScript(1, 3);
  RunScriptFrame();
  EXPECT_EQ(ScriptMachine.ScriptNumber, 2);
  EXPECT_EQ(Scene.SceneRequest, 6);
  // Unknown condition 20: never.
  Store.DataSegments[15] = Bytes({2, 2, 1, Word(2, 28, 2, 0, 20), Word(3, 0, 5), Word(3, 0, 6)});
  StartScript(1, 3);
  RunScriptFrame();
  EXPECT_EQ(Scene.SceneRequest, 5);
}

TEST_F(Scripts, BanksThatCannotBeTrustedStartNothing) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> banks = {
      {"empty", {}},
      {"short count word", {0, 0}},
      {"number beyond the count", Bytes({1, 1, Word(3, 0, 5)})},
      {"count over 256", Bytes({257, 1, 1, Word(3, 0, 5)})},
      {"length table past the end", Bytes({3, 1})},
      {"length over the buffer", Bytes({2, 1025, 1, Word(3, 0, 5)})},
      {"negative length before it", Bytes({2, 0xFFFFFFFF, 1, Word(3, 0, 5)})},
      {"words past the bank", Bytes({2, 1, 4, Word(3, 0, 5), Word(3, 0, 5)})},
  };
  for (const auto& [what, bytes] : banks) {
    SCOPED_TRACE(what);
    StartScript(1, 2);  // something running, to see it stop
    Store.DataSegments[15] = bytes;
    StartScript(2, 3);
    EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
    EXPECT_EQ(RunScriptFrame(), kScriptEnded);
    EXPECT_EQ(Scene.SceneRequest, 0);
  }
  // A scenario block that does not unzip, and one placed outside the image.
  Store.ScratchpadHeader[42] = 3;
  StartScript(1, 0);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
  Store.ScratchpadHeader[42] = 1 << 30;
  StartScript(1, 0);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
  // Numbers of 0 or less are ignored: the running script goes on.
  StartScript(1, 2);
  StartScript(0, 2);
  StartScript(-4, 2);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 1);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptRunning);
}

TEST_F(Scripts, AScriptEndsAtItsLength) {
  // Script 1 is one data word; the words of script 2 follow it in the bank but are not run.
  Store.DataSegments[15] = Bytes({2, 1, 1, Word(2, 30, 0), Word(3, 0, 5)});
  StartScript(1, 3);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
  EXPECT_EQ(Progress.ScenarioStep, 1);
  EXPECT_EQ(Scene.SceneRequest, 0);
  // An empty script ends at once.
  Store.DataSegments[15] = Bytes({1, 0});
  StartScript(1, 3);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
}

TEST_F(Scripts, OutOfRangeOperandsDoNothing) {
  ResetGameState();
  const WorldStateRecord world = World;
  const PlayerRecord player = Player;
  const ChipStateRecord chips = Chips;
  StartScript(7, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
  EXPECT_TRUE(World == world);
  EXPECT_TRUE(Player == player);
  EXPECT_TRUE(Chips == chips);
  EXPECT_EQ(Progress.ProgressCounters, ProgressRecord{}.ProgressCounters);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 0);
  EXPECT_EQ(ScriptRequests.ShopNumber, -1);
  EXPECT_EQ(Scene.SceneRequest, 0);      // the trader command with reward table 3
  EXPECT_EQ(Progress.ScenarioStep, 77);  // the commands between them still ran
}

TEST_F(Scripts, ScreenEffectsHoldTheScriptAndSettle) {
  struct Case {
    const char* what;
    uint32_t word;
    int frames;  // until the end command after the effect has run
    int32_t settledState;
  };
  for (const Case& c : std::vector<Case>{
           {"stripes grow from B and release the pause at 10", Word(1, 6, 6), 5, 4},
           {"the white box grows from B to the overlay", Word(1, 8, 12), 13, 5},
           {"the wipe opens as its counter falls", Word(1, 7, 5), 6, 0},
           {"the fade screen counts down to the overlay", Word(1, 14, 3, 1, 3), 4, 4},
           {"a flash does not pause", Word(1, 3, 9), 1, 3},
       }) {
    SCOPED_TRACE(c.what);
    Store.DataSegments[15] = Bytes({1, 2, c.word, Word(3, 0, 5)});
    StartScript(1, 3);
    int frames = 1;
    while (RunScriptFrame() != kScriptEnded && frames < 100) ++frames;
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(ScriptMachine.EffectState, c.settledState);
    EXPECT_EQ(Scene.SceneRequest, 5);
  }
  EXPECT_EQ(MessageLinesUtf8()[0], "Hello there.");  // the fade's message
}

TEST_F(Scripts, ASelfJumpIsStoppedInItsFrame) {
  StartScript(6, 2);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
}

TEST_F(Scripts, RandomChipDrawsFromTheRewardPool) {
  // Reward table 2 holds entries 10 (class 3) and 11 (class 1); other classes are empty, so
  // every draw falls to the highest class at or below it that has a chip.
  std::vector<uint32_t> tables(3 * kRewardPoolSize, 0);
  tables[2 * kRewardPoolSize + 5] = 10;
  tables[2 * kRewardPoolSize + 9] = 11;
  Store.DataSegments[17] = Bytes(tables);
  Chips.ChipEntryTable[10] = 40 << 8 | 3;  // chip 40, code C
  Chips.ChipEntryTable[11] = 41 << 8 | 100;
  BootTables.ChipData[40].Byte1 = 3;
  BootTables.ChipData[40].Attack = 1;  // a class read from the attack would never match
  BootTables.ChipData[40].Name = "Spark";
  BootTables.ChipData[41].Byte1 = 1;
  Store.DataSegments[15] = Bytes({1, 1, Word(3, 3)});
  int given10 = 0, given11 = 0;
  SeedRandom(7);
  for (int run = 0; run < 40; ++run) {
    Scene.SceneRequest = 0;
    StartScript(1, 3);
    RunScriptFrame();
    EXPECT_EQ(Scene.SceneRequest, 7);
    given10 += ScriptRequests.RewardEntry == 10;
    given11 += ScriptRequests.RewardEntry == 11;
  }
  EXPECT_EQ(given10 + given11, 40);
  EXPECT_GT(given10, 0);  // classes 3..5
  EXPECT_GT(given11, 0);  // class 2 falls to 1
  EXPECT_EQ(Chips.ChipEntryTable[10] >> 16, given10);
  // A pool without class 1 or above gives nothing and the search ends.
  BootTables.ChipData[40].Byte1 = 0;
  BootTables.ChipData[41].Byte1 = 0;
  ScriptRequests.RewardEntry = 0;
  Scene.SceneRequest = 0;
  StartScript(1, 3);
  EXPECT_EQ(RunScriptFrame(), kScriptEnded);
  EXPECT_EQ(ScriptRequests.RewardEntry, 0);
  EXPECT_EQ(Scene.SceneRequest, 0);
}

TEST_F(Scripts, ChipNameAndCodeShowsTheLetter) {
  Chips.ChipEntryTable[10] = 40 << 8 | 3;
  Chips.ChipEntryTable[11] = 40 << 8 | 100;
  BootTables.ChipData[40].Name = "Spark";
  EXPECT_EQ(ChipNameAndCode(10), "Spark C");
  EXPECT_EQ(ChipNameAndCode(11), "Spark *");
  EXPECT_EQ(ChipNameAndCode(600), "");
  // Codes outside the letters show the character 64 places on when it is printable.
  const std::pair<int32_t, const char*> codes[] = {{1, "A"},  {26, "Z"},  {0, "@"},
                                                   {27, "["}, {62, "~"},  {63, "?"},
                                                   {99, "?"}, {101, "?"}, {255, "?"}};
  for (const auto& [code, letter] : codes) EXPECT_EQ(ChipCodeLetter(code), letter) << code;
  Chips.ChipEntryTable[12] = 40 << 8 | 0;
  EXPECT_EQ(ChipNameAndCode(12), "Spark @");
}

TEST_F(Scripts, ItemsGivenByScriptsStopAt99) {
  // Script 1 of bank 3 gives one item of entry (1 + seed) % 5 + 10, seed 0: entry 11.
  Store.DataSegments[15] = Bytes({1, 1, Word(2, 9, 0, 10)});
  Store.ScratchpadHeader[75] = 0;
  auto give = [] {
    StartScript(1, 3);
    RunScriptFrame();
    return Items.ItemTable[11] >> 16 & 0xFF;
  };
  Items.ItemTable[11] = 98 << 16;
  EXPECT_EQ(give(), 99);
  EXPECT_EQ(give(), 99);
  // A count an old save holds past the limit is not lowered.
  Items.ItemTable[11] = 150 << 16;
  EXPECT_EQ(give(), 150);
  EXPECT_TRUE(GiveItem(11, true));
  EXPECT_EQ(Items.ItemTable[11] >> 16 & 0xFF, 149);
}

TEST_F(Scripts, ChipTraderCommandTakesTheRewardTable) {
  const auto dir = test::TempDir();
  OpenLogFile(dir / "vyr.log", "");
  for (int32_t table : {0, 1, 2, 3}) {
    SCOPED_TRACE(table);
    Scene.SceneRequest = 0;
    ScriptRequests.TraderRequired = 0;
    Store.DataSegments[15] = Bytes({1, 1, Word(3, 2, table)});
    StartScript(1, 3);
    EXPECT_EQ(RunScriptFrame(), kScriptEnded);
    if (table <= 2) {
      EXPECT_EQ(Scene.SceneRequest, 5);
      EXPECT_EQ(ScriptRequests.TraderRequired, table == 1 ? 10 : 3);
    } else {
      EXPECT_EQ(Scene.SceneRequest, 0);
    }
  }
  CloseLogFile();
  EXPECT_NE(test::ReadFile(dir / "vyr.log")
                .find("Script 1 of bank 3: chip trader reward table 3 is out of range; command "
                      "3/2 ignored"),
            std::string::npos);
}

// The demo's opening, assembled by the builder from content/demo, read from the zipped scenario
// block and answered both ways.
TEST(DemoOpening, RunsThroughBothAnswers) {
  const std::string demo = std::string(VYR_SOURCE_DIR) + "/content/demo/";
  json manifest = {
      {"jar", {{{"path", "data/new/unused.dat"}, {"text", "-"}}}},
      {"scenario",
       {{"scenario_scripts", {{"scripts", demo + "scripts/opening.txt"}}},
        {"scenario_messages",
         {{{"load", {{"file", demo + "text/opening-messages.json"}, {"as", "messages"}}}}}}}}};
  ASSERT_EQ(test::LoadPackedContent(manifest, test::TempDir()), "");
  for (uint32_t answer : {0u, uint32_t(KEY_RIGHT)}) {
    SCOPED_TRACE(answer);
    ResetScripts();
    ResetGameState();
    ResetSceneControl();
    ResetMessages();
    StartScript(1, 0);
    std::vector<std::string> seen;
    int frames = 0;
    for (; frames < 200 && RunScriptFrame() != kScriptEnded; ++frames) {
      Input.KeyEvent = 0;
      if (ScriptMachine.RunningFlag != kScriptPaused || ScriptMachine.LastKind != 0) continue;
      if (seen.empty() || seen.back() != MessageLinesUtf8()[0])
        seen.push_back(MessageLinesUtf8()[0]);
      Input.KeyEvent = Scene.ChoiceMode == 1 && answer != 0 ? answer : KEY_A;
    }
    EXPECT_LT(frames, 200);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "A quiet night in the net.");
    EXPECT_EQ(seen[2], "Shall we go now?");
    EXPECT_EQ(seen.back(), answer == 0 ? "Great! Let's go!" : "Maybe later, then.");
    EXPECT_EQ(Progress.ScenarioStep, answer == 0 ? 1 : 0);
  }
}

// "START GAME" with the opening still to run starts script 1 of the scenario bank, which the
// hub then runs; the demo's bank holds it.
TEST(DemoOpening, StartGameStartsIt) {
  const auto dir = test::TempDir();
  std::string error;
  const auto data = test::BuildDemoData(
      dir, [](json& m) { test::PutSave(m, 1, -1, 5); }, error);
  ASSERT_FALSE(data.empty()) << error;
  const json state = test::RunScripted(data, 4, "1 press A\n");
  EXPECT_EQ(state["Script"]["number"], 1);
  EXPECT_EQ(state["Script"]["bank"], 0);
  EXPECT_GT(state["Script"]["pc"], 0);  // the hub has run its first commands
  EXPECT_NE(state["Script"]["running"], kScriptEnded);
}

}  // namespace
}  // namespace vyr
