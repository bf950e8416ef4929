// One main-loop turn run in this process, as the game binary and headless runs run it: the
// scene GameMode selects takes its frame, the frame counts, and the turn is paced.
#include <gtest/gtest.h>

#include "host/options.h"
#include "host/reset_state.h"
#include "title/title.h"
#include "host/turn.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "test_support.h"

namespace vyr {
namespace {

TEST(RunOneTurn, StepsTheSceneOfGameModeAndWaitsOutTheFrame) {
  AppContext& app = test::OffscreenApp(1);
  ResetAllState();
  SetOptions(CommandLine{});
  InstallClock(MakeVirtualClock());
  const int64_t start = CurrentClock().NowNs();

  Scene.GameMode = kModeTitle;
  Progress.ChapterCounter = 3;
  Input.KeyEvent = KEY_DOWN;
  RunOneTurn(app);
  EXPECT_EQ(Title.TitleCursor, 1);  // the title took the key
  EXPECT_EQ(Input.KeyEvent, 0u);
  EXPECT_EQ(Frame.LoopTurn, 1);
  EXPECT_EQ(Frame.FrameCounter, 1);
  EXPECT_EQ(Frame.FrameTimeMs, start / 1'000'000);
  EXPECT_EQ(CurrentClock().NowNs(), start + kFramePeriodNs);

  // A mode that names no scene still counts, presents and paces its frame.
  Scene.GameMode = 0;
  Input.KeyEvent = KEY_DOWN;
  RunOneTurn(app);
  EXPECT_EQ(Title.TitleCursor, 1);
  EXPECT_EQ(Input.KeyEvent, KEY_DOWN);
  EXPECT_EQ(Frame.FrameCounter, 2);
  EXPECT_EQ(Frame.FrameTimeMs, (start + kFramePeriodNs) / 1'000'000);
  EXPECT_EQ(CurrentClock().NowNs(), start + 2 * kFramePeriodNs);

  InstallClock(MakeMonotonicClock());
  ResetAllState();
}

// The save-state reset keeps the tables decoded at boot; the whole-world reset does not.
TEST(WorldReset, TheSaveStateResetKeepsTheBootTables) {
  BootTables.ChipData[5].Name = "Spark";
  BootTables.ItemNames[2].Value = 9;
  Chips.ChipEntryTable[3] = 0x10203;
  Player.HP = 40;
  ResetGameState();
  EXPECT_EQ(Chips.ChipEntryTable[3], 0);
  EXPECT_EQ(Player.HP, 0);
  EXPECT_EQ(BootTables.ChipData[5].Name, "Spark");
  EXPECT_EQ(BootTables.ItemNames[2].Value, 9);

  Scene.GameMode = kModeField;
  SceneRequests.BattleRequest.Pending = true;
  Title.TitleCursor = 2;
  ResetAllState();
  EXPECT_EQ(BootTables, BootTableRecord{});
  EXPECT_EQ(Scene.GameMode, kModeTitle);
  EXPECT_FALSE(SceneRequests.BattleRequest.Pending);
  EXPECT_EQ(Title.TitleCursor, 0);
}

}  // namespace
}  // namespace vyr
