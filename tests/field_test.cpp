// The field walked frame by frame on areas the content builder made from text grids: walls,
// objects and edges, conveyors, pick-ups, event points and doors, exits and warps, the
// jack-out question and random battles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "world/field.h"
#include "world/hub.h"
#include "resources/game_state.h"
#include "scripts/message_window.h"
#include "resources/scene_state.h"
#include "world/scene_flow.h"
#include "scripts/scripts.h"
#include "packed_content.h"
#include "resources/messages.h"
#include "resources/scratchpad.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "test_support.h"

namespace vyr {
namespace {

using nlohmann::json;

// Area 0: an open top-left corner for the map edge, a row of objects (pick-up $, door =, event
// point !, step-on point *), conveyors right (row 4) and up (column 14), an exit 8 to area 1
// and a jack-out point 7. Area 1: its exit 8 back, and exit 9 to an area that does not exist.
const json kArea0 = {
    {"tile_set", 0},
    {"encounter_factor", 1},
    {"encounters", {11, 12, 13, 14, 15, 16, 17, 18, 19}},
    {"exits", {{"7", {{"place", 0}}}, {"8", {{"area", 1}, {"entry", 1}}}}},
    {"map",
     {
         "......#.................",  // 0
         ".......................#",  // 1
         "#.7...$....=....!..*...#",  // 2
         "#......................#",  // 3
         "#..>>>>>>.....^........#",  // 4
         "#.............^........#",  // 5
         "#.............^........#",  // 6
         "#..%...................#",  // 7
         "#####.....8......#######",  // 8
         "#......................#",  // 9
         "#......................#",  // 10
         "#......................#",  // 11
         "#......................#",  // 12
         "#......................#",  // 13
         "#......................#",  // 14
         "#......................#",  // 15
         "#......................#",  // 16
         "########################",  // 17
     }},
    {"pickups",
     {{{"mark", "$"}, {"kind", "varnos"}, {"value", 300}},
      {{"mark", "%"}, {"kind", "item"}, {"value", 2}}}},
    {"doors", {{{"mark", "="}, {"scripts", {3, 0}}}}},
    {"event_points",
     {{{"mark", "!"}, {"trigger", 1}, {"scripts", {5, 6}}},
      {{"mark", "*"}, {"trigger", 31}, {"scripts", {7, 0}}}}},
};

const json kArea1 = {
    {"tile_set", 1},
    {"exits", {{"8", {{"area", 0}, {"entry", 1}}}, {"9", {{"area", 99}}}}},
    {"map",
     {
         "########################",
         "#......................#",
         "#...8..........9.......#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "#......................#",
         "########################",
     }},
};

constexpr const char* kBank0 = R"(
script 4
  msg 3 src=3 portrait=31
  end 0
script 5
  msg 1 src=3 portrait=31
  end 0
script 6
  msg 2 src=3 portrait=31
  end 0
script 7
  msg 1 src=3 portrait=31
  data 1 0 7 0
  end 0
script 8
  data 10 10 8 3
  data 21
  end 0
script 9
  show 9 0
  wait 3
  end 0
)";
constexpr const char* kBank3 = R"(
script 3
  msg 2 src=3 portrait=31
  end 0
)";

class FieldWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto dir = test::TempDir();
    std::filesystem::create_directories(dir / "content");
    test::WriteFile(dir / "content/area0.json", kArea0.dump());
    test::WriteFile(dir / "content/area1.json", kArea1.dump());
    // Area 2: area 1's map with encounters but no encounter factor.
    json area2 = kArea1;
    area2["encounters"] = {21, 22, 23};
    test::WriteFile(dir / "content/area2.json", area2.dump());
    test::WriteFile(dir / "content/areas.json",
                    json{{"backdrops", {"#102030", "#302010"}},
                         {"areas", {{"0", "area0.json"}, {"1", "area1.json"}, {"2", "area2.json"}}}}
                        .dump());
    test::WriteFile(dir / "content/bank0.txt", kBank0);
    test::WriteFile(dir / "content/bank3.txt", kBank3);
    json messages = json::array();
    for (int k = 0; k <= 40; ++k) messages.push_back(nullptr);
    messages[0] = {"Got {arg}!"};
    messages[1] = {"A point speaks."};
    messages[2] = {"A door speaks."};
    messages[3] = {"Home again."};
    messages[40] = {"Jacking out!"};
    // Table 3 takes message 39 from record 15 of segment 35.
    json overrides = json::array();
    for (int k = 0; k < 16; ++k) overrides.push_back(nullptr);
    overrides[15] = {"Jack out?", "Yes          No"};
    const json manifest = {
        {"jar", {{{"path", "data/new/unused.dat"}, {"text", "-"}}}},
        {"segments",
         {{"6", {{"field_maps", "areas.json"}}},
          {"7", {{"area_tables", "areas.json"}}},
          {"11", {{"messages", messages}}},
          {"15", {{"scripts", "bank3.txt"}}},
          {"35", {{"messages", overrides}}}}},
        {"scenario",
         {{"areas", {{"area_records", "areas.json"}}},
          // Place 0, where the jack-outs arrive, with its arrival script.
          {"places", {{"place_records", {{"places", {{"0", {{"arrival", {4}}}}}}}}}},
          {"scenario_scripts", {{"scripts", "bank0.txt"}}}}}};
    const std::string failure = test::LoadPackedContent(manifest, dir);
    ASSERT_EQ(failure, "");
    saved_ = new ScratchpadStore(Store);
    InstallClock(MakeVirtualClock());
  }
  static void TearDownTestSuite() {
    InstallClock(MakeMonotonicClock());
    delete saved_;
    saved_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(saved_, nullptr);
    Store = *saved_;
    test::OffscreenApp(1);
    ResetGameState();
    ResetScripts();
    ResetSceneControl();
    ResetSceneRequests();
    ResetMessages();
    ResetMessageWindow();
    ResetField();
    ResetHubShared();
    ResetHub();
    ResetPlaceData();
    ResetPlacePictures();
    SeedRandom(7);
    Input = InputState{};
    Scene.GameMode = kModeField;
    Player.HP = Player.MaxHP = 100;
    Progress.ChapterCounter = 1;
    World.PickUpStates[0] = {1, 1, 0, 0};
    World.DoorStates[0] = {1, 0};
    World.EventPointStates[0] = {1, 1, 0, 0};
    Player.CurrentPlace = 0;
    LoadArea(0, false);
    Quiet();
  }

  // No random battle unless a test asks for one.
  static void Quiet() { World.EncounterThreshold = 1 << 30; }

  static void Stand(int column, int row) {
    Player.PlayerX = 30 * column + 15;
    Player.PlayerY = 30 * row + 8;
  }

  // One frame with `held` held and `key` pressed.
  static void Step(uint32_t held = 0, uint32_t key = 0) {
    Input.HeldKeys = held;
    if (key) Input.KeyEvent = key;
    FieldStep();
    ++Frame.FrameCounter;
  }
  static void Steps(int n, uint32_t held = 0) {
    for (int k = 0; k < n; ++k) Step(held);
  }
  // Frames with A pressed until the script and the window are done.
  static void ConfirmAll() {
    for (int k = 0;
         k < 20 && (Scene.DialogueState != 0 || ScriptMachine.RunningFlag != kScriptEnded); ++k)
      Step(0, KEY_A);
    // The last press may outlive the script that ended before it was read.
    Input.KeyEvent = 0;
  }
  static std::string Line(int k) { return MessageLinesUtf8()[size_t(k)]; }

  static ScratchpadStore* saved_;
};
ScratchpadStore* FieldWalk::saved_ = nullptr;

TEST_F(FieldWalk, LoadPutsThePlayerOnTheEntryPointAndTheObjectsInTheirCells) {
  EXPECT_EQ(Player.CurrentArea, 0);
  EXPECT_EQ(Player.PlayerX, 30 * 2 + 15);  // the 7 at column 2, row 2
  EXPECT_EQ(Player.PlayerY, 30 * 2 + 8);
  EXPECT_EQ(CellAt(6 * 30, 2 * 30), kCellPickUp + 0);
  EXPECT_EQ(CellAt(3 * 30, 7 * 30), kCellPickUp + 1);
  EXPECT_EQ(CellAt(11 * 30, 2 * 30), kCellDoor + 0);
  EXPECT_EQ(CellAt(16 * 30, 2 * 30), kCellEventPoint + 0);
  EXPECT_EQ(CellAt(19 * 30, 2 * 30), kCellEventPoint + 1);
  EXPECT_EQ(Area.Exits[1], 1 + 256 * 1);
  EXPECT_EQ(Area.Encounters[8], 19);
  EXPECT_EQ(Area.Backdrop, 0xFF302010u);  // #102030 as 0xAABBGGRR
  EXPECT_EQ(CurrentAreaMusic(), 4);

  // A taken pick-up and a closed door stay out of the map; entry point 1 is the exit 8.
  World.PickUpStates[0][0] = 0;
  World.DoorStates[0][0] = 0;
  LoadAreaAt(0, 1);
  EXPECT_EQ(CellAt(6 * 30, 2 * 30), kCellFloor);
  EXPECT_EQ(CellAt(11 * 30, 2 * 30), kCellFloor);
  EXPECT_EQ(Player.PlayerX, 30 * 10 + 15);
  EXPECT_EQ(Player.PlayerY, 30 * 8 + 8);
}

TEST_F(FieldWalk, WallsObjectsAndTheMapEdgeStopThePlayer) {
  struct Case {
    const char* what;
    int column, row;
    uint32_t key;
    int x, y;  // where the player stops
  };
  const Case cases[] = {
      {"wall on the left", 3, 3, KEY_LEFT, 38, 98},
      {"wall below", 4, 6, KEY_DOWN, 135, 30 * 8 - 11},
      {"map edge on the left", 2, 1, KEY_LEFT, 8, 38},
      {"map edge at the top", 2, 1, KEY_UP, 75, 0},
      {"pick-up on the right", 4, 2, KEY_RIGHT, 30 * 6 - 9, 68},
      {"door on the right", 9, 2, KEY_RIGHT, 30 * 11 - 9, 68},
      {"event point on the left", 18, 2, KEY_LEFT, 30 * 17 + 8, 68},
  };
  for (const Case& c : cases) {
    Stand(c.column, c.row);
    Steps(40, c.key);
    EXPECT_EQ(Player.PlayerX, c.x) << c.what;
    EXPECT_EQ(Player.PlayerY, c.y) << c.what;
  }
}

TEST_F(FieldWalk, UpAndRightTogetherMoveDiagonallyAndFaceRight) {
  Stand(8, 6);
  Step(KEY_UP | KEY_RIGHT);
  EXPECT_EQ(Player.PlayerX, 30 * 8 + 15 + 5);
  EXPECT_EQ(Player.PlayerY, 30 * 6 + 8 - 5);
  EXPECT_EQ(Player.Facing, 2);
  EXPECT_EQ(World.StepsWalked, 10);
  EXPECT_EQ(Field.WalkPhase, 1);
  Step();
  EXPECT_EQ(Field.WalkPhase, 0);
}

TEST_F(FieldWalk, HeldOppositeDirectionsEachActInTurn) {
  struct Case {
    uint32_t held;
    int32_t facing;  // the later of the two
  };
  for (const Case& c : {Case{KEY_UP | KEY_DOWN, 3}, Case{KEY_LEFT | KEY_RIGHT, 2}}) {
    Stand(8, 12);
    World.StepsWalked = 0;
    Step(c.held);
    EXPECT_EQ(Player.Facing, c.facing);
    // There and back again.
    EXPECT_EQ(Player.PlayerX, 30 * 8 + 15);
    EXPECT_EQ(Player.PlayerY, 30 * 12 + 8);
    EXPECT_EQ(World.StepsWalked, 10);
  }
}

TEST_F(FieldWalk, ConveyorsCarryAndTurnThePlayerButNotUnderAWindow) {
  Stand(4, 4);
  Player.Facing = 3;
  Step();
  EXPECT_EQ(Player.PlayerX, 30 * 4 + 15 + 2);
  EXPECT_EQ(Player.Facing, 2);
  EXPECT_EQ(World.StepsWalked, 0);  // carried, not walked

  Stand(14, 6);
  Step();
  EXPECT_EQ(Player.PlayerY, 30 * 6 + 8 - 2);
  EXPECT_EQ(Player.Facing, 1);

  // A key held while carried does not walk.
  Stand(4, 4);
  Step(KEY_DOWN);
  EXPECT_EQ(Player.PlayerX, 30 * 4 + 15 + 2);
  EXPECT_EQ(Player.PlayerY, 30 * 4 + 8);

  // With the jack-out question open the belt stands still.
  Stand(8, 6);
  Step(0, KEY_R);
  ASSERT_EQ(Scene.DialogueState, 2);
  Stand(4, 4);
  Steps(3);
  EXPECT_EQ(Player.PlayerX, 30 * 4 + 15);
}

TEST_F(FieldWalk, APickUpIsTakenOnceAndNamesItsContent) {
  Stand(4, 2);
  Steps(10, KEY_RIGHT);
  ASSERT_EQ(Field.ObjectInReach, kCellPickUp + 0);
  Step(0, KEY_A);
  EXPECT_EQ(Player.Varnos, 300);
  EXPECT_EQ(World.PickUpStates[0][0], 0);
  EXPECT_EQ(CellAt(6 * 30, 2 * 30), kCellFloor);
  EXPECT_EQ(Scene.DialogueState, 2);
  EXPECT_EQ(Line(0), "Got 300 Varnos!");
  ConfirmAll();
  EXPECT_EQ(Scene.DialogueState, 0);
  // Nothing is left to take: A in front of the empty cell does nothing.
  Step(0, KEY_A);
  EXPECT_EQ(Player.Varnos, 300);
  EXPECT_EQ(Scene.DialogueState, 0);
  // The taken pick-up stays taken when the area is loaded again.
  LoadArea(0, true);
  EXPECT_EQ(CellAt(6 * 30, 2 * 30), kCellFloor);
}

TEST_F(FieldWalk, AnItemAtNinetyNineIsNotRaisedButThePickUpIsStillRemoved) {
  BootTables.ItemNames[2].Name = "Gizmo";
  // Item kind 2 in the variant the area and the seed select.
  const int32_t entry = 2 * 5 + (0 + Store.ScratchpadHeader[75] / 10) % 5;
  Items.ItemTable[size_t(entry)] = 99 << 16;
  Stand(3, 5);
  Steps(10, KEY_DOWN);
  ASSERT_EQ(Field.ObjectInReach, kCellPickUp + 1);
  Step(0, KEY_A);
  EXPECT_EQ(Items.ItemTable[size_t(entry)] >> 16 & 0xFF, 99);
  EXPECT_EQ(World.PickUpStates[0][1], 0);
  EXPECT_EQ(CellAt(3 * 30, 7 * 30), kCellFloor);
  EXPECT_EQ(Line(0), "Got Gizmo!");
}

TEST_F(FieldWalk, EventPointsAndDoorsStartTheirScripts) {
  // A step-on point runs on contact, without a key.
  Stand(17, 2);
  Steps(10, KEY_RIGHT);
  ASSERT_EQ(ScriptMachine.ScriptNumber, 7);
  EXPECT_EQ(ScriptMachine.ScriptBank, 0);
  EXPECT_EQ(Scene.DialogueState, 1);
  ConfirmAll();
  EXPECT_EQ(World.EventPointStates[0][1], 0);  // its script took it away
  EXPECT_EQ(CellAt(19 * 30, 2 * 30), kCellFloor);

  // An event point of type 1 and a door wait for A.
  Stand(18, 2);
  Steps(10, KEY_LEFT);
  ASSERT_EQ(Field.ObjectInReach, kCellEventPoint + 0);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
  Step(0, KEY_A);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 5);
  EXPECT_EQ(Line(0), "A point speaks.");
  ConfirmAll();
  World.EventPointStates[0][0] = 2;  // state 2 runs the second script
  Step(0, KEY_A);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 6);
  ConfirmAll();

  Stand(9, 2);
  Steps(10, KEY_RIGHT);
  ASSERT_EQ(Field.ObjectInReach, kCellDoor + 0);
  Step(0, KEY_A);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 3);
  EXPECT_EQ(ScriptMachine.ScriptBank, 3);
  EXPECT_EQ(Line(0), "A door speaks.");
  ConfirmAll();

  // A state without a script opens nothing.
  World.DoorStates[0][0] = 3;
  Step(0, KEY_A);
  EXPECT_EQ(Scene.DialogueState, 0);
  EXPECT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
}

TEST_F(FieldWalk, AStepOnPointUnderAStandingPlayerRunsAtOnce) {
  Stand(19, 2);
  Step();
  EXPECT_EQ(ScriptMachine.ScriptNumber, 7);
  EXPECT_EQ(Scene.DialogueState, 1);
  ConfirmAll();
  EXPECT_EQ(World.EventPointStates[0][1], 0);
}

TEST_F(FieldWalk, TheShakeEndsWithItsScript) {
  for (int32_t start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    Frame.FrameCounter = start;
    Stand(8, 12);
    StartScript(9, 0);
    Scene.DialogueState = 1;
    bool shook = false;
    for (int k = 0; k < 10 && ScriptMachine.RunningFlag != kScriptEnded; ++k) {
      Step();
      int32_t x = 0, y = 0;
      FieldMapOrigin(x, y);
      shook = shook || x != -Player.PlayerX;
    }
    ASSERT_EQ(ScriptMachine.RunningFlag, kScriptEnded);
    EXPECT_TRUE(shook);
    Step();
    int32_t x = 0, y = 0;
    FieldMapOrigin(x, y);
    EXPECT_EQ(x, -Player.PlayerX);
  }
}

TEST_F(FieldWalk, AScriptWarpAfterAJackOutPointLeavesByTheExitUnderThePlayer) {
  // Out by the jack-out point (exit 7 leads to place 0) to the hub.
  Stand(3, 2);
  for (int k = 0; k < 80 && Scene.GameMode == kModeField; ++k) Step(KEY_LEFT);
  ASSERT_EQ(Scene.GameMode, kModeLocationHub);
  // In again as the hub's jack-in leaves the field, and the arrival played out.
  Scene.GameMode = kModeField;
  LoadArea(0, false);
  HubShared.HubSubState = kJackEnterField;
  Hub.JackStep = 1;
  for (int k = 0; k < 100 && (Hub.JackStep != 0 || ScriptRequests.WarpDirection != 0); ++k) Step();
  ASSERT_EQ(ScriptRequests.WarpDirection, 0);
  // A script puts the player on exit 8 and starts the leaving warp.
  StartScript(8, 0);
  Scene.DialogueState = 1;
  for (int k = 0; k < 40 && Player.CurrentArea == 0; ++k) Step();
  EXPECT_EQ(Scene.GameMode, kModeField);
  EXPECT_EQ(Hub.JackStep, 0);
  EXPECT_EQ(Player.CurrentArea, 1);
}

TEST_F(FieldWalk, AnExitWarpsToTheEntryPointOfTheDestination) {
  Stand(10, 7);
  std::vector<int32_t> leaving, arriving;
  for (int k = 0; Player.CurrentArea == 0 || ScriptRequests.WarpDirection != 0; ++k) {
    ASSERT_LT(k, 40);
    const bool walking = ScriptRequests.WarpDirection == 0 && Player.CurrentArea == 0;
    Step(walking ? uint32_t(KEY_DOWN) : 0u);
    if (ScriptRequests.WarpDirection == 1) leaving.push_back(ScriptRequests.WarpCounter);
    if (ScriptRequests.WarpDirection == 2) arriving.push_back(ScriptRequests.WarpCounter);
  }
  EXPECT_EQ(leaving, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(arriving, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Player.CurrentArea, 1);
  EXPECT_EQ(Player.PlayerX, 30 * 4 + 15);  // area 1's exit 8
  EXPECT_EQ(Player.PlayerY, 30 * 2 + 8);
  EXPECT_EQ(Player.Facing, 3);
  // Standing on the exit it arrived on, the player does not leave again at once.
  Steps(5);
  EXPECT_EQ(ScriptRequests.WarpDirection, 0);
  EXPECT_EQ(Player.CurrentArea, 1);

  // Exit 9 names area 99: the warp is refused and the player stays.
  Stand(15, 1);
  Steps(6, KEY_DOWN);
  ASSERT_EQ(ScriptRequests.WarpDirection, 1);
  Steps(20);
  EXPECT_EQ(Player.CurrentArea, 1);
  EXPECT_EQ(ScriptRequests.WarpDirection, 0);
}

TEST_F(FieldWalk, JackOutQuestionAnsweredNoClosesWithoutAWarp) {
  Step(0, KEY_R);
  EXPECT_EQ(Scene.DialogueState, 2);
  EXPECT_EQ(Scene.ChoiceMode, 2);  // "no" preselected
  EXPECT_EQ(Line(0), "Jack out?");
  Step(0, KEY_A);  // reveals the rest
  EXPECT_EQ(Scene.DialogueState, 2);
  Step(0, KEY_A);
  EXPECT_EQ(Scene.DialogueState, 0);
  EXPECT_EQ(ScriptRequests.WarpDirection, 0);
  EXPECT_EQ(Scene.SceneRequest, 0);
  EXPECT_EQ(Scene.GameMode, kModeField);
}

TEST_F(FieldWalk, JackOutAnsweredYesWarpsThenLeavesForTheHub) {
  World.PersonSlotStates[0][3] = 1;  // place 0's arrival state: its first arrival script
  Step(0, KEY_R);
  Step(0, KEY_LEFT);
  EXPECT_EQ(Scene.ChoiceMode, 1);
  Step(0, KEY_A);
  Step(0, KEY_A);
  EXPECT_EQ(Line(0), "Jacking out!");
  EXPECT_EQ(Scene.ChoiceMode, 0);
  Step(0, KEY_A);
  Step(0, KEY_A);
  EXPECT_EQ(Scene.DialogueState, 0);
  EXPECT_EQ(ScriptRequests.WarpDirection, 1);
  EXPECT_EQ(Scene.SceneRequest, 1);
  // The warp, then the hub's leaving transition (kind 3) over the map.
  for (int k = 0; k < 10 && Hub.JackStep == 0; ++k) Step();
  EXPECT_EQ(HubShared.HubSubState, kJackLeaveField);
  for (int k = 0; k < 60 && Scene.GameMode == kModeField; ++k) Step();
  EXPECT_EQ(Scene.GameMode, kModeLocationHub);
  EXPECT_EQ(Scene.SceneRequest, 0);
  EXPECT_EQ(ScriptRequests.WarpDirection, 2);
  // The hub plays its arrival from the field, then the place's arrival script speaks.
  EXPECT_EQ(HubShared.HubSubState, kJackEnterHub);
  EXPECT_EQ(Hub.JackStep, 1);
  for (int k = 0; k < 100 && Hub.JackStep != 0; ++k) HubStep();
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
  EXPECT_EQ(ScriptMachine.ScriptNumber, 4);
  HubStep();
  EXPECT_EQ(Line(0), "Home again.");
}

TEST_F(FieldWalk, TheArrivalFromTheHubPlaysBeforeThePlayerWalks) {
  // As the hub leaves it at a jack-in.
  HubShared.HubSubState = kJackEnterField;
  Hub.JackStep = 1;
  Stand(8, 10);
  int frames = 0;
  while (Hub.JackStep != 0 && frames < 100) {
    Step(KEY_DOWN);  // held all along: the transition does not walk
    ++frames;
  }
  EXPECT_GT(frames, 2);
  EXPECT_EQ(Player.PlayerY, 30 * 10 + 8);
  EXPECT_EQ(HubShared.HubSubState, kHubIconMenu);
  EXPECT_EQ(Scene.GameMode, kModeField);
  Step(KEY_DOWN);
  EXPECT_GT(Player.PlayerY, 30 * 10 + 8);
}

TEST_F(FieldWalk, StepsPastTheThresholdStartTheEncounterFlashThenTheBattle) {
  World.EncounterThreshold = 12;
  Stand(8, 10);
  Steps(2, KEY_RIGHT);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 0);  // 10 steps
  Step(KEY_RIGHT);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 1);
  const int32_t x = Player.PlayerX;
  for (int step = 2; step <= 8; ++step) {
    Step(KEY_RIGHT);
    EXPECT_EQ(ScriptRequests.TransitionCountdown, step);
  }
  EXPECT_EQ(Player.PlayerX, x);  // no walking during the flash
  Step();
  EXPECT_EQ(Scene.GameMode, kModeBattle);
  EXPECT_EQ(Scene.ReturnMode, kModeField);
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 8);
  ASSERT_GE(Field.EncounterIndex, 0);
  EXPECT_EQ(ScriptRequests.PendingEncounter, 11 + Field.EncounterIndex);
  EXPECT_TRUE(SceneRequests.BattleRequest.Pending);
  EXPECT_EQ(SceneRequests.BattleRequest.Encounter, 11 + Field.EncounterIndex);
  EXPECT_EQ(SceneRequests.BattleRequest.WaveIndex, 0);
  // The next threshold comes after the battle's set-up has made its draws, not here.
  EXPECT_GT(World.StepsWalked, 0);
}

TEST_F(FieldWalk, AnAreaWithoutAnEncounterFactorHasNoRandomBattlesAndSaysSoOnce) {
  const auto dir = test::TempDir();
  OpenLogFile(dir / "vyr.log", "");
  for (int32_t area : {2, 1, 0, 2}) LoadArea(area, false);
  World.EncounterThreshold = 0;
  Stand(8, 12);
  Steps(10, KEY_RIGHT);
  CloseLogFile();
  EXPECT_EQ(ScriptRequests.TransitionCountdown, 0);
  const std::string log = test::ReadFile(dir / "vyr.log");
  const std::string line = "Area 2 lists encounters but its encounter factor";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(line, first + 1), std::string::npos);
  EXPECT_EQ(log.find("Area 1 lists"), std::string::npos);  // no encounters: nothing to say
}

TEST_F(FieldWalk, SpecialEncountersOfTheFirstAreas) {
  // Area 1 offers special 0 from chapter 2: some draws pick it, and its number follows the
  // special's progress counter.
  Player.CurrentArea = 1;
  Area.Encounters.fill(5);
  Progress.ProgressCounters[0] = 2;
  int special = 0, plain = 0;
  Progress.ChapterCounter = 1;
  for (int k = 0; k < 300; ++k) EXPECT_EQ(ChooseEncounter(), 5);
  Progress.ChapterCounter = 2;
  for (int k = 0; k < 300; ++k) {
    const int32_t e = ChooseEncounter();
    (e == 302 ? special : plain) += 1;
    EXPECT_TRUE(e == 5 || e == 302) << e;
  }
  EXPECT_GT(special, 0);
  EXPECT_GT(plain, special);
}

TEST_F(FieldWalk, DamagedAreaDataIsHeldInBounds) {
  // An exit, objects off the map and a trigger type past the reach table, written over the
  // builder's record of area 0.
  const int64_t record = Store.ScratchpadHeader[kHeaderScenarioBase] + 836;
  WriteWordBE(record + 4 * 2, 1 | 5 << 5 | 30 << 14 | 2 << 19);   // pick-up at column 30
  WriteWordBE(record + 4 * 6, 3 | 4 << 16 | 20 << 21);            // door at row 20
  WriteWordBE(record + 4 * 8, 20 | 5 << 5 | 16 << 21 | 2 << 26);  // trigger type 20
  LoadArea(0, true);
  for (int32_t code : Area.Cells) {
    EXPECT_NE(code, kCellPickUp + 0);
    EXPECT_NE(code, kCellDoor + 0);
  }
  Stand(18, 2);
  Steps(10, KEY_LEFT);
  EXPECT_EQ(Field.ObjectInReach, kCellEventPoint + 0);  // the plain reach box
  // Drawing an area with every object and code does not leave the canvases.
  DrawMap(Player.PlayerX, Player.PlayerY);
  DrawMapLayer(0);
  DrawMapLayer(1);
}

// The demo run whole: "START GAME" resumes a save standing in area 0 beside its exit 8; the
// player walks onto the exit, warps to area 1 and lands on its exit 8.
TEST(FieldRun, TheDemoWalksThroughAnExitIntoTheNextArea) {
  const auto dir = test::TempDir();
  std::string error;
  const auto data = test::BuildDemoData(
      dir,
      [](json& m) {
        test::PutSave(m, 1, 0, kModeField);
        m["save"]["0"] = 0;             // area 0
        m["save"]["1"] = 30 * 20 + 15;  // beside exit 8 at column 20, row 11
        m["save"]["2"] = 30 * 10 + 8;
      },
      error);
  ASSERT_FALSE(data.empty()) << error;
  const json state = test::RunScripted(data, 30, "1 press A\n4 hold DOWN 8\n");
  EXPECT_EQ(state["GameMode"], kModeField);
  EXPECT_EQ(state["CurrentArea"], 1);
  EXPECT_EQ(state["PlayerX"], 30 * 20 + 15);  // area 1's exit 8 (the B at column 20, row 2)
  EXPECT_EQ(state["PlayerY"], 30 * 2 + 8);
  EXPECT_EQ(state["WarpDirection"], 0);
  EXPECT_EQ(state["AreaObjectStates"][0]["pickups"][0], 1);
  EXPECT_EQ(state["ObjectInReach"], -1);
}

}  // namespace
}  // namespace vyr
