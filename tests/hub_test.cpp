// The location hub stepped frame by frame on builder-made places, pictures and scripts, and
// the demo played from "START GAME" into its places in a headless run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "resources/game_state.h"
#include "world/field.h"
#include "world/hub.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "packed_content.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/paths.h"
#include "scripted_runs.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

constexpr const char* kBank0 = R"(
script 2            # arrival in place 0
  msg 0 src=0 portrait=6
  end 0
script 3            # arrival in place 1
  msg 1 src=0 portrait=6
  end 0
script 5            # the person in place 0
  msg 2 src=0 portrait=2
  end 1
script 7            # the look script the look words pick
  data 30 2 77
  end 0
script 8            # the story ends
  end 3
script 9            # a battle
  data 26 0 12
  end 0
script 10           # the person leaves, the mail comes, a cut-away to place 1
  data 0 0 0 0
  data 13 2
  data 29 1 1
  end 0
script 11           # a request the hub has no state for
  end 9
)";

// A small picture of one colour.
json Picture(const char* colour, int w = 20, int h = 10) {
  return {{"width", w}, {"height", h}, {"background", colour}, {"shapes", json::array()}};
}

json MessageTable(std::initializer_list<std::pair<int, const char*>> entries, size_t size) {
  json list = json::array();
  for (size_t k = 0; k < size; ++k) list.push_back(nullptr);
  for (const auto& [k, text] : entries) list[size_t(k)] = {text};
  return list;
}

class HubFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::OffscreenApp(1);
    auto dir = test::TempDir();
    std::filesystem::create_directories(dir / "content");
    test::WriteFile(dir / "content/bank0.txt", kBank0);
    json places = {
        {"places",
         {{"0",
           {{"destinations", {1, 4}},
            {"people", {{{"scripts", {5}}, {"figures", {2}}}}},
            {"arrival", {2}},
            {"jack_in", {{{"area", 3}, {"computer", 0}}}}}},
          {"1", {{"destinations", {0}}, {"arrival", {3}}}},
          {"4",
           {{"destinations", {0}},
            {"jack_in", {{{"area", 0}, {"computer", 29}}, {{"area", 0}, {"computer", 28}}}}}}}},
        {"look", {{"words", {0, 2}}, {"scripts", {{0}, {0, 7}}}}}};
    json manifest = {
        {"jar", {{{"path", "data/new/unused.dat"}, {"text", "-"}}}},
        {"segments",
         {{"3",
           {{"place_pictures",
             {{"0", Picture("#ff0000")},
              {"1", Picture("#00ff00")},
              {"4", Picture("#0000ff")},
              {"20", Picture("#ffffff")},
              {"21", Picture("#808080", 40, 8)}}}}},
          {"11",
           {{"messages", MessageTable({{34, "Nobody here."},
                                       {36, "Jack in now?"},
                                       {37, "Mail!"},
                                       {163, "The end."},
                                       {180, "Nowhere to go."}},
                                      181)}}},
          // System messages 28..33 and 35 come from records 8..14 of segment 35.
          {"35",
           {{"messages", MessageTable({{8, "Move."},
                                       {9, "Talk."},
                                       {10, "Jack in."},
                                       {11, "Look."},
                                       {12, "Where?"},
                                       {13, "Whom?"},
                                       {14, "Which one?"}},
                                      15)}}}}},
        {"scenario",
         {{"places", {{"place_records", places}}},
          {"scenario_scripts", {{"scripts", "bank0.txt"}}},
          {"scenario_messages", {{{"messages", {{"Home."}, {"Elsewhere."}, {"Hello."}}}}}}}}};
    ASSERT_EQ(test::LoadPackedContent(manifest, dir), "");
    saved_ = new ScratchpadStore(Store);
  }
  static void TearDownTestSuite() {
    delete saved_;
    saved_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(saved_, nullptr);
    test::OffscreenApp(1);
    Store = *saved_;
    ResetGameState();
    ResetScripts();
    ResetSceneControl();
    ResetHubShared();
    ResetMessages();
    ResetMessageWindow();
    ResetHub();
    ResetPlaceData();
    ResetPlacePictures();
    Input = InputState{};
    Player.MaxHP = 120;
    Player.HP = 120;
    World.PersonSlotStates[0] = {1, 0, 0, 1};
    World.PersonSlotStates[1] = {0, 0, 0, 1};
    World.DestinationCounts = {2, 1, 0, 0, 1};
    World.JackInCounts = {1, 0, 0, 0, 2};
    LoadPlaceData();
    Scene.GameMode = kModeLocationHub;
    Scene.ReturnMode = kModeField;
  }

  // One hub frame with `key` pressed.
  void Step(uint32_t key = 0) {
    Input.KeyEvent = key;
    HubStep();
    ++Frame.FrameCounter;
  }
  // Enters `place` without its arrival and settles its first frame.
  void At(int32_t place) {
    Player.CurrentPlace = place;
    EnterPlace(place, false);
    Step();
  }
  // Frames until the running script ends, pressing A whenever its message waits.
  void FinishScript() {
    for (int frame = 0; frame < 200 && ScriptMachine.RunningFlag != kScriptEnded; ++frame)
      Step(ScriptMachine.RunningFlag == kScriptPaused && ScriptMachine.LastKind == 0
               ? uint32_t(KEY_A)
               : 0u);
    ASSERT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
  }

  static ScratchpadStore* saved_;
};
ScratchpadStore* HubFrames::saved_ = nullptr;

TEST_F(HubFrames, PlaceDataDecodes) {
  At(0);
  EXPECT_EQ(Hub.DestinationCount, 2);
  EXPECT_EQ(Hub.Destinations[0], 1);
  EXPECT_EQ(Hub.Destinations[1], 4);
  ASSERT_EQ(Hub.JackInCount, 1);
  EXPECT_EQ(Hub.JackIns[0], (JackInEntry{3, 0}));
  ASSERT_EQ(Hub.PeopleCount, 1);
  EXPECT_EQ(ScriptMachine.PlaceFigures, (std::array<int32_t, 3>{2, 31, 131}));
  EXPECT_EQ(PlaceData.LookWords, (std::array<int32_t, 4>{0, 2, 0, 0}));
  // The unlocked counts cut the lists.
  World.DestinationCounts[0] = 1;
  World.JackInCounts[0] = 0;
  RecountHubTargets();
  EXPECT_EQ(Hub.DestinationCount, 1);
  EXPECT_EQ(Hub.JackInCount, 0);
}

TEST_F(HubFrames, HpIsFullInEveryHubFrame) {
  auto frame = [&](uint32_t key) {
    Player.HP = 1;
    Step(key);
    EXPECT_EQ(Player.HP, Player.MaxHP) << "hub state " << HubShared.HubSubState;
  };
  Player.CurrentPlace = 0;
  EnterPlace(0, true);  // with the arrival script
  for (int k = 0; k < 100 && ScriptMachine.RunningFlag != kScriptEnded; ++k)
    frame(ScriptMachine.LastKind == 0 ? uint32_t(KEY_A) : 0u);
  frame(KEY_A);  // the destination list
  frame(KEY_A);  // the move's black frames
  frame(0);
  frame(0);
  EXPECT_EQ(Hub.ShownPlace, 1);
  ScriptRequests.TransitionCountdown = 1;  // the encounter flash
  frame(0);
  ScriptRequests.TransitionCountdown = 0;
  HubShared.HubSubState = kJackEnterHub;  // the jack transition
  Hub.JackStep = 1;
  frame(0);
}

TEST_F(HubFrames, IconCursorWrapsAndNamesEachIcon) {
  At(0);
  EXPECT_EQ(Messages.LastMessageNumber, 28);
  const std::pair<uint32_t, int32_t> steps[] = {{KEY_LEFT, 3},  {KEY_RIGHT, 0}, {KEY_RIGHT, 1},
                                                {KEY_RIGHT, 2}, {KEY_RIGHT, 3}, {KEY_RIGHT, 0}};
  for (const auto& [key, cursor] : steps) {
    Step(key);
    Step();
    EXPECT_EQ(Hub.IconCursor, cursor);
    EXPECT_EQ(Messages.LastMessageNumber, 28 + cursor);
    EXPECT_EQ(MessageLinesUtf8()[0],
              (std::array<const char*, 4>{"Move.", "Talk.", "Jack in.", "Look."}[size_t(cursor)]));
    EXPECT_EQ(Input.KeyEvent, 0u);
  }
}

TEST_F(HubFrames, TalkingWithNobodyShowsMessage34AndStaysInTheMenu) {
  At(1);
  Step(KEY_RIGHT);
  Step(KEY_A);
  Step();
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
  EXPECT_EQ(Messages.LastMessageNumber, 34);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);

  // With somebody there, the talk selection starts the person's script for its state.
  At(0);
  Step(KEY_A);
  EXPECT_EQ(HubShared.HubSubState, kHubTalk);
  Step(KEY_A);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 5);
  FinishScript();
  EXPECT_EQ(HubShared.HubSubState, kHubTalk);  // its end 1 reopens the selection
  Step(KEY_UP);
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
}

TEST_F(HubFrames, EmptyListsIgnoreTheirKeys) {
  World.DestinationCounts[1] = 0;
  At(1);
  Step(KEY_A);  // move, with nowhere to go
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
  EXPECT_EQ(Messages.LastMessageNumber, 180);
  Step(KEY_RIGHT);
  Step(KEY_RIGHT);
  Step(KEY_A);  // jack in, with no computer
  EXPECT_EQ(HubShared.HubSubState, kHubJackIn);
  EXPECT_EQ(Messages.LastMessageNumber, 35);
  for (uint32_t key : {KEY_DOWN, KEY_UP, KEY_A}) {
    Step(key);
    EXPECT_EQ(HubShared.HubSubState, kHubJackIn);
    EXPECT_EQ(Hub.ListCursor, 0);
    EXPECT_EQ(Hub.JackStep, 0);
  }
  Step(KEY_B);
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
}

TEST_F(HubFrames, TerminalPlaceOpensTheBoardAndTheTraderNeverTheField) {
  for (int32_t entry : {0, 1}) {
    SCOPED_TRACE(entry);
    Scene.GameMode = kModeLocationHub;
    Scene.ReturnMode = kModeField;
    At(kTerminalPlace);
    Hub.IconCursor = 2;
    Step(KEY_A);
    ASSERT_EQ(Hub.JackInCount, 2);
    if (entry == 1) Step(KEY_DOWN);
    Step(KEY_A);
    EXPECT_EQ(Scene.GameMode, entry == 0 ? kModeRequestBoard : kModeChipTrader);
    EXPECT_EQ(Scene.ReturnMode, kModeLocationHub);
    EXPECT_EQ(Hub.JackStep, 0);
    EXPECT_NE(HubShared.HubSubState, kHubJackConfirm);
  }
}

TEST_F(HubFrames, JackInConfirmedPlaysTheTransitionIntoTheField) {
  At(0);
  Hub.IconCursor = 2;
  Step(KEY_A);
  Step(KEY_A);
  EXPECT_EQ(HubShared.HubSubState, kHubJackConfirm);
  EXPECT_EQ(Messages.LastMessageNumber, 36);
  Step(KEY_A);  // still typing: shown whole
  EXPECT_EQ(Hub.JackStep, 0);
  Step(KEY_A);
  EXPECT_EQ(Hub.JackStep, 1);
  EXPECT_EQ(HubShared.HubSubState, kJackLeaveHub);
  int frames = 0;
  while (Scene.GameMode == kModeLocationHub && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(Scene.GameMode, kModeField);
  EXPECT_EQ(Player.CurrentArea, 3);
  EXPECT_GT(frames, 10);  // the transition takes its time, and ends
  // The field takes over with the arrival from its first step.
  EXPECT_EQ(HubShared.HubSubState, kJackEnterField);
  EXPECT_EQ(Hub.JackStep, 1);
}

TEST_F(HubFrames, EachJackTransitionReachesItsEndTwiceThenFinishes) {
  for (int32_t kind : {kJackLeaveHub, kJackEnterField, kJackEnterHub, kJackLeaveField}) {
    SCOPED_TRACE(kind);
    Hub.JackToggle = false;
    int32_t step = 1;
    while (!JackTransition(step, kind) && step < 100) ++step;
    EXPECT_LT(step, 40);
    // The end state came one step earlier, the first time.
    EXPECT_GT(step, 2);
    EXPECT_FALSE(Hub.JackToggle);
  }
}

TEST_F(HubFrames, MovingToAnotherPlaceRunsItsArrivalScript) {
  At(0);
  Step(KEY_A);  // move
  EXPECT_EQ(HubShared.HubSubState, kHubDestinations);
  Step(KEY_DOWN);
  Step(KEY_DOWN);  // wraps back to the first destination
  EXPECT_EQ(Hub.ListCursor, 0);
  Step(KEY_A);
  EXPECT_EQ(Player.CurrentPlace, 1);
  EXPECT_EQ(Hub.MoveCountdown, 2);
  Step();
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
  Step();
  EXPECT_EQ(Hub.MoveCountdown, 0);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 3);
  EXPECT_EQ(PlacePictures.PictureNumber, 1);
  Step();
  EXPECT_EQ(MessageLinesUtf8()[0], "Elsewhere.");
  FinishScript();
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
  EXPECT_EQ(Hub.ShownPlace, 1);
}

TEST_F(HubFrames, LookRunsTheScriptOfTheFirstNonZeroLookWord) {
  At(0);
  Hub.IconCursor = 3;
  Step(KEY_A);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 7);
  FinishScript();
  EXPECT_EQ(Progress.ScenarioStep, 77);
  PlaceData.LookWords = {};
  Progress.ScenarioStep = 0;
  Step(KEY_A);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
  EXPECT_EQ(Progress.ScenarioStep, 0);
}

TEST_F(HubFrames, ScriptOperationsActOnTheHub) {
  At(0);
  StartScript(10, 0);
  Step();
  // The person left, the mail came and the place shown is place 1 under its banner.
  EXPECT_EQ(Hub.PeopleCount, 0);
  EXPECT_EQ(World.PersonSlotStates[0][0], 0);
  EXPECT_EQ(ScriptRequests.CutAwayPlace, 1);
  EXPECT_EQ(PlacePictures.PictureNumber, 1);
  EXPECT_EQ(Hub.ShownPlace, 1);
  EXPECT_TRUE(ScriptRequests.MailNotice);
  // The notice takes the menu's keys until A on its whole message.
  Step(KEY_RIGHT);
  EXPECT_EQ(Messages.LastMessageNumber, 37);
  EXPECT_EQ(Hub.IconCursor, 0);
  Step(KEY_A);
  EXPECT_TRUE(ScriptRequests.MailNotice);
  Step(KEY_A);
  EXPECT_FALSE(ScriptRequests.MailNotice);
  Step(KEY_RIGHT);
  EXPECT_EQ(Hub.IconCursor, 1);

  // A request without a hub state goes back to the icon menu.
  StartScript(11, 0);
  Step();
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
}

TEST_F(HubFrames, ScriptBattleFlashesThenHandsOverToTheBattle) {
  At(0);
  StartScript(9, 0);
  Step();
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 1);
  EXPECT_EQ(ScriptRequests.PendingEncounter, 12);
  for (int frame = 1; frame < 8; ++frame) {
    Step();
    EXPECT_EQ(Scene.GameMode, kModeLocationHub);
  }
  Step();
  EXPECT_EQ(Scene.GameMode, kModeBattle);
  EXPECT_EQ(Scene.ReturnMode, kModeLocationHub);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 8);
}

// The hub enters a battle through the field's striped wipe: after the first step, drawing that
// wipe again changes nothing, and its first bands are black.
TEST_F(HubFrames, AScriptBattleStartsWithTheFieldsStripedWipe) {
  AppContext& app = test::OffscreenApp(1);
  At(0);
  ScriptRequests.PendingEncounter = 12;
  ScriptRequests.TransitionCountdown = 1;
  Step();
  int32_t w = 0, h = 0;
  const auto shown = test::ScreenPixels(app, w, h);
  DrawBattleWipe(1);
  EXPECT_EQ(test::ScreenPixels(app, w, h), shown);
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{220, 30}}) {
    const uint8_t* p = &shown[(size_t(y) * size_t(w) + size_t(x)) * 4];
    EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << ", " << y;
  }
}

TEST_F(HubFrames, JackOutArrivesWithTheTransitionThenTheArrivalScript) {
  Player.CurrentPlace = 0;
  Scene.GameMode = kModeField;
  ArriveInHubFromField();
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
  EXPECT_EQ(HubShared.HubSubState, kJackEnterHub);
  int frames = 0;
  while (Hub.JackStep != 0 && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 2);
  Step();
  EXPECT_EQ(MessageLinesUtf8()[0], "Home.");
}

TEST_F(HubFrames, StoryEndShowsTheEndingMessageOnceAtChapterEight) {
  InstallClock(MakeVirtualClock());
  struct Case {
    int32_t chapter;
    bool message;
  };
  // Chapter 7 ends without it; the first end at chapter 8 shows it; the next one does not.
  for (const Case& c : {Case{7, false}, Case{8, true}, Case{8, false}}) {
    SCOPED_TRACE(c.chapter);
    Scene.GameMode = kModeLocationHub;
    Progress.ChapterCounter = c.chapter;
    At(0);
    StartScript(8, 0);
    Step();
    EXPECT_EQ(Scene.GameMode, kModeTitle);
    EXPECT_EQ(HubShared.HubSubState, kHubStoryEnd);  // the title's ending dialogue follows
    EXPECT_EQ(Hub.EndingMessageShown, c.message);
    EXPECT_EQ(Messages.LastMessageNumber == 163, c.message);
    EXPECT_EQ(Store.ScratchpadHeader[58], c.chapter == 8 ? 1 : 0);
    EXPECT_EQ(PlacePictures.PictureNumber, kTitlePicture);
  }
  // The flag reached the file.
  const std::string sp = test::ReadFile(DataPath("Vyr.sp"));
  EXPECT_EQ(test::FileWord(sp, 64 + 58 * 4), 1);
}

TEST_F(HubFrames, PicturePackLengthsRunningPastTheSegmentAreClamped) {
  std::vector<uint8_t>& pack = Store.DataSegments[3];
  // Picture 21 is the last: a length far past the end still reads what is there.
  const size_t at = 21 * 4;
  pack[at] = 0x7F;
  LoadPlacePicture(21);
  EXPECT_EQ(PlacePictures.PictureNumber, 21);
  EXPECT_EQ(int32_t(PlacePictures.Picture.width), 40);
  // A pack cut inside its table has no pictures, and nothing is read past it.
  ResetPlacePictures();
  pack.resize(40);
  for (int32_t n : {0, 4, 21, 22, -1}) {
    LoadPlacePicture(n);
    EXPECT_EQ(PlacePictures.PictureNumber, -1) << n;
  }
}

// The demo from a clean build: "START GAME" plays the opening, arrives in the player's room,
// where the player talks to the sister and moves to the street.
TEST(HubDemo, StartGamePlaysTheOpeningIntoAPlaceWhereThePlayerTalksAndMoves) {
  const auto dir = test::TempDir();
  std::string error;
  const auto data = test::BuildDemoData(
      dir, [](json&) {}, error);
  ASSERT_FALSE(data.empty()) << error;
  // START GAME; A on the opening's messages (the choice answered yes) and on the arrival.
  // Then (from 160, after the first check) talk to the sister and move to Maple Street.
  const std::string keys =
      "1 press A\n40 press A\n65 press A\n90 press A\n115 press A\n140 press A\n"
      "160 press RIGHT\n162 press A\n164 press A\n190 press A\n192 press B\n"
      "194 press LEFT\n196 press A\n198 press A\n";
  const auto states = test::RunScriptedTo(data, {160, 230}, keys);
  json state = states.at(160);
  EXPECT_EQ(state["GameMode"], kModeLocationHub);
  EXPECT_EQ(state["CurrentPlace"], 0);
  EXPECT_EQ(state["Script"]["running"], kScriptEnded);
  EXPECT_EQ(state["HubState"], kHubIconMenu);
  EXPECT_EQ(state["Hub"]["Destinations"], json({2, 4}));
  EXPECT_EQ(state["Hub"]["People"], json({0, 1}));  // the sister and the ranking attendant
  EXPECT_EQ(state["PersonStates"][0][3], 1);

  // The sister talked to, and Maple Street, whose arrival script runs.
  state = states.at(230);
  EXPECT_EQ(state["PersonStates"][0][0], 2);  // the sister's script moved her on
  EXPECT_EQ(state["CurrentPlace"], 2);
  EXPECT_EQ(state["Script"]["number"], 11);
  EXPECT_EQ(state["Hub"]["Picture"], 2);
}

}  // namespace
}  // namespace vyr
