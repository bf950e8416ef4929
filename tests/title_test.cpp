// The title: menu keys, the exit question and the ending dialogue stepped in this process; the
// drawn menu, "START GAME" and the chapter update in headless runs on builder-made data.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "boot_content.h"
#include "host/reset_state.h"
#include "resources/game_state.h"
#include "scripts/message_window.h"
#include "packed_content.h"
#include "resources/scratchpad.h"
#include "world/scene_flow.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "host/file_check.h"
#include "title/title.h"
#include "resources/messages.h"
#include "runtime/input.h"
#include "runtime/key_wait.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/text.h"
#include "runtime/graphics.h"
#include "runtime/keys.h"
#include "test_support.h"
#include "resources/scratchpad.h"

namespace vyr {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class TitleFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = &test::OffscreenApp(1);
    ResetAllState();
  }
  void TearDown() override { ResetAllState(); }
  void Press(uint32_t key) {
    Input.KeyEvent = key;
    RunTitleFrame(*app_);
  }
  AppContext* app_ = nullptr;
};

TEST_F(TitleFrames, CursorWrapsOverTheLinesOnOffer) {
  struct Case {
    int32_t chapter, marker;
    std::vector<uint32_t> keys;
    int32_t cursor;
  };
  const Case cases[] = {
      {8, 1, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 0},  // no update after the last chapter
      {8, 1, {KEY_UP}, 2},
      {3, 1, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 3},
      {3, 1, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN}, 0},
      {3, 1, {KEY_UP}, 3},
      {3, 0, {KEY_UP}, 2},
      {3, -1, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 0},
  };
  for (const Case& c : cases) {
    Title.TitleCursor = 0;
    Progress.ChapterCounter = c.chapter;
    Progress.ChapterMarker = c.marker;
    for (uint32_t key : c.keys) {
      Press(key);
      EXPECT_EQ(Input.KeyEvent, 0u);
    }
    EXPECT_EQ(Title.TitleCursor, c.cursor) << "chapter " << c.chapter << " marker " << c.marker;
  }
}

TEST_F(TitleFrames, ExitQuestionAnsweredCancelKeepsTheTitle) {
  Progress.ChapterCounter = 1;
  Press(KEY_B);  // no message box in tests: answered Cancel, and the process goes on
  EXPECT_EQ(Input.KeyEvent, 0u);
  EXPECT_EQ(Scene.GameMode, kModeTitle);
  EXPECT_EQ(Scene.DialogueState, 0);
}

TEST_F(TitleFrames, UpdateLineOpensTheQuestionOnlyWhenOffered) {
  Progress.ChapterCounter = 3;
  Progress.ChapterMarker = 3;  // reachable line, but no update on offer
  Title.TitleCursor = 3;
  Press(KEY_A);
  EXPECT_EQ(Scene.DialogueState, 0);
  Progress.ChapterMarker = 2;
  Press(KEY_A);
  EXPECT_EQ(Scene.DialogueState, 1);
  EXPECT_EQ(Scene.ChoiceMode, 1);
  EXPECT_EQ(Title.TitleStep, 4);
  EXPECT_EQ(Title.TitleCursor, 0);
  // The question's text keeps typing from frame to frame (no data is loaded here, so the
  // text is put in place of the fetched one).
  const std::string question = "Install the next chapter?";
  Messages.MessageLines[0].assign(question.begin(), question.end());
  Press(0);
  const int32_t revealed = Messages.RevealCount;
  Press(0);
  EXPECT_GT(revealed, 0);
  EXPECT_GT(Messages.RevealCount, revealed);
  // RIGHT selects the second answer: A then declines.
  Press(KEY_RIGHT);
  EXPECT_EQ(Scene.ChoiceMode, 2);
  Press(KEY_A);
  EXPECT_EQ(Title.TitleStep, 13);
  EXPECT_EQ(Scene.ChoiceMode, 0);
  Press(KEY_A);
  EXPECT_EQ(Scene.DialogueState, 0);
}

TEST_F(TitleFrames, EndingOffersTheNextChapterExceptAfterTheLast) {
  for (int32_t chapter : {3, 8}) {
    Progress.ChapterCounter = chapter;
    HubShared.HubSubState = kHubSubStateEnding;
    Title.TitleCursor = 2;
    Scene.DialogueState = 0;
    Press(KEY_A);
    EXPECT_EQ(HubShared.HubSubState, 0);
    EXPECT_EQ(Scene.DialogueState, 1);
    if (chapter < kLastChapter) {
      EXPECT_EQ(Title.TitleStep, 4);
      EXPECT_EQ(Scene.ChoiceMode, 1);
    } else {
      EXPECT_EQ(Title.TitleStep, 13);  // declined: there is no chapter 9
      EXPECT_EQ(Scene.ChoiceMode, 0);
    }
  }
}

TEST_F(TitleFrames, PleaseWaitIsShownWholeBeforeTheSaveBlocks) {
  const std::string wait = "Saving. Please wait...";
  json records = json::array();
  for (int k = 0; k < 96; ++k) records.push_back(nullptr);
  records.push_back({wait});
  const json manifest = {{"jar", {{{"path", "data/new/unused.dat"}, {"text", "-"}}}},
                         {"segments", {{"11", {{"messages", records}}}}}};
  ASSERT_EQ(test::LoadPackedContent(manifest, test::TempDir()), "");
  ResetMessageWindow();
  Scene.DialogueState = 1;
  Title.TitleStep = 1;
  Press(0);  // the message of step 1
  EXPECT_EQ(Title.TitleStep, 2);
  EXPECT_EQ(MessageLinesUtf8()[0], wait);
  // That frame stays on screen during the save of the next: it must hold the whole text.
  EXPECT_TRUE(MessageWindow.Complete);
  EXPECT_EQ(MessageWindow.ShownBytes[0], int32_t(wait.size()));
  int writes = 0;
  bool wholeWhileSaving = true;
  SetSaveWriteHook([&](uint64_t, uint64_t) {
    ++writes;
    wholeWhileSaving = wholeWhileSaving && MessageWindow.Complete;
    return true;
  });
  Press(0);  // step 2 saves
  SetSaveWriteHook(nullptr);
  EXPECT_GT(writes, 0);
  EXPECT_TRUE(wholeWhileSaving);
  EXPECT_EQ(Title.TitleStep, 3);
}

struct EndedProcess {
  int status;
};

// Red text pixels (the missing-file lines) in rows y0..y1 - 1 of the screen.
int RedPixels(AppContext& app, int y0, int y1) {
  int32_t w = 0, h = 0;
  const std::vector<uint8_t> rgba = test::ScreenPixels(app, w, h);
  int red = 0;
  for (int y = y0; y < y1 && y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[size_t(4 * (y * w + x))];
      if (p[0] > 150 && p[1] < 60 && p[2] < 60) ++red;
    }
  }
  return red;
}

TEST(FileCheck, NamesWhatIsMissingAndReturnsOnceBothAreThere) {
  AppContext& app = test::OffscreenApp(1);
  SetAssetsDir(std::filesystem::path(VYR_SOURCE_DIR) / "assets");
  OpenSharedFont(1);
  ASSERT_NE(SharedFont.font(), nullptr) << "run scripts/setup.sh to install the font";
  GraphicsState state = *ScreenGraphics.state();
  state.font = &SharedFont;
  ScreenGraphics.Init(state);
  const auto dir = test::TempDir();
  SetDataDir(dir);
  test::WriteFile(dir / "Vyr.sp", "save");
  SetKeyWaitSource(KeyWaitSource::Script);
  SetEndProcessHandler([](int status) { throw EndedProcess{status}; });
  std::vector<ScriptedKey> keys;
  ASSERT_EQ(ParseInputScript("0 press A\n", keys), "");

  // One key: the archive is still missing, so the screen is drawn again and waits for the
  // next key, which a script without keys cannot give.
  SetInputScript(keys);
  int status = -1;
  try {
    RunFileCheck(app);
  } catch (const EndedProcess& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_GT(RedPixels(app, 20, 31), 0);  // "Add Vyr.jar ..." on the second line
  EXPECT_EQ(RedPixels(app, 35, 46), 0);  // no line for the save, which is there

  test::WriteFile(dir / "Vyr.jar", "archive");
  SetInputScript(keys);
  EXPECT_NO_THROW(RunFileCheck(app));
  EXPECT_EQ(RedPixels(app, 20, 46), 0);

  SetEndProcessHandler(nullptr);
  SetKeyWaitSource(KeyWaitSource::Keyboard);
  SetInputScript({});
}

struct GameRun {
  test::RunResult result;
  json state;
  std::string log;
};

GameRun Launch(const fs::path& data, const std::string& script, int frames,
               const std::string& captureFrames = "") {
  const fs::path input = data / "input.txt";
  test::WriteFile(input, script);
  std::vector<std::string> args = {
      "--headless",   "--data-dir",           data.string(),
      "--frames",     std::to_string(frames), "--input",
      input.string(), "--dump-state",         (data / "state.json").string()};
  if (!captureFrames.empty()) {
    args.insert(args.end(),
                {"--capture", (data / "capture").string(), "--capture-frames", captureFrames});
  }
  GameRun run;
  run.result = test::RunGame(args);
  if (fs::exists(data / "state.json")) run.state = json::parse(test::ReadFile(data / "state.json"));
  run.log = test::ReadFile(data / "vyr.log");
  return run;
}

fs::path Data(const fs::path& dir, int32_t chapter, int32_t marker, int32_t returnMode,
              const std::function<void(json&)>& more = {}) {
  std::string error;
  const fs::path data = test::BuildDemoData(
      dir,
      [&](json& m) {
        test::PutSave(m, chapter, marker, returnMode);
        if (more) more(m);
      },
      error);
  EXPECT_FALSE(data.empty()) << error;
  return data;
}

// Dark pixels in rows y0..y1 - 1 of a captured frame (the menu text is black on white).
int DarkPixels(const fs::path& png, int y0, int y1) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return -1;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return -1;
  int dark = 0;
  for (int y = std::max(0, y0); y < std::min(rgba->h, y1); ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 40; x < 200 && x < rgba->w; ++x) {
      const uint8_t* p = row + 4 * x;
      if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
    }
  }
  SDL_FreeSurface(rgba);
  return dark;
}

TEST(TitleRun, MenuShowsTheUpdateLineWhenOffered) {
  const auto dir = test::TempDir();
  const fs::path offered = Data(dir / "offered", 3, 1, 5);
  ASSERT_FALSE(offered.empty());
  GameRun run = Launch(offered, "", 3, "2");
  ASSERT_EQ(run.result.status, 0) << run.log;
  const fs::path frame = offered / "capture/frame-000002.png";
  ASSERT_TRUE(fs::exists(frame));
  // "START GAME", "OPTIONS", "OPEN WEBSITE" and the update line, each above its bottom.
  for (int bottom : {186, 201, 216, 231}) EXPECT_GT(DarkPixels(frame, bottom - 11, bottom), 20);

  const fs::path last = Data(dir / "last", 8, 1, 5);
  run = Launch(last, "", 3, "2");
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_GT(DarkPixels(last / "capture/frame-000002.png", 205, 216), 20);
  EXPECT_EQ(DarkPixels(last / "capture/frame-000002.png", 220, 231), 0);
}

TEST(TitleRun, StartGameResumesTheSavedScene) {
  const auto dir = test::TempDir();
  GameRun run = Launch(Data(dir / "field", 2, 1, 3), "1 press A\n", 4);
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_EQ(run.state["GameMode"], 3);
  EXPECT_EQ(run.state["ChapterMarker"], 1);

  // A chapter whose opening is still to run starts it and clears the marker.
  run = Launch(Data(dir / "hub", 1, -1, 5), "1 press A\n", 4);
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_EQ(run.state["GameMode"], 5);
  EXPECT_EQ(run.state["ChapterMarker"], 0);
}

void AddScenario(json& m, int n) {
  auto file = [&](const std::string& name, json content) {
    content["path"] = "data/scenario/" + std::to_string(n) + "/" + name;
    m["jar"].push_back(content);
  };
  file("m.dat", {{"scenario_map", json::object()}});
  file("e.jar", {{"data_dat", {{"text", "chapter scripts"}}}});
  file("s.dat", {{"message_blocks", json::array({{{"messages", json::array({{"Chapter!"}})}}})}});
}

const char* kUpdateKeys = "1 press DOWN\n2 press DOWN\n3 press DOWN\n4 press A\n6 press A\n";

TEST(TitleRun, UpdateInstallsTheNextChapterOrOffersTheRetry) {
  const auto dir = test::TempDir();
  const fs::path data = Data(dir / "ok", 3, 1, 3, [](json& m) { AddScenario(m, 4); });
  GameRun run = Launch(data, kUpdateKeys, 12);
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_EQ(run.state["TitleStep"], 7);
  EXPECT_EQ(run.state["ChapterCounter"], 4);
  EXPECT_EQ(run.state["ChapterMarker"], -1);
  EXPECT_EQ(run.state["ReturnMode"], 5);
  EXPECT_EQ(run.state["ScratchpadHeader"][kHeaderInstalling], 0);
  const std::string sp = test::ReadFile(data / "Vyr.sp");
  EXPECT_EQ(test::FileWord(sp, 64 + 300 + 4 * 355), 4);   // saved chapter
  EXPECT_EQ(test::FileWord(sp, 64 + 300 + 4 * 356), -1);  // its opening still to run
  EXPECT_EQ(test::FileWord(sp, 64 + 4 * kHeaderInstalling), 0);

  // Without the chapter's files: nothing changes, the failure is told and a retry offered.
  const fs::path missing = Data(dir / "missing", 3, 1, 3);
  run = Launch(missing, std::string(kUpdateKeys) + "10 press A\n", 14);
  ASSERT_EQ(run.result.status, 0) << run.log;
  EXPECT_EQ(run.state["TitleStep"], 16);
  EXPECT_EQ(run.state["ChoiceMode"], 1);
  EXPECT_EQ(run.state["ChapterCounter"], 3);
  EXPECT_EQ(run.state["ScratchpadHeader"][kHeaderInstalling], 1);
  EXPECT_EQ(test::FileWord(test::ReadFile(missing / "Vyr.sp"), 64 + 300 + 4 * 355), 3);
}

// The rightmost dark pixel of the message window's first line in a captured frame, -1 when
// the line is empty.
int FirstLineRightEdge(const fs::path& png) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return -2;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return -2;
  int right = -1;
  for (int y = 188; y < 206; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 50; x < 236; ++x) {
      const uint8_t* p = row + 4 * x;
      if (p[0] < 100 && p[1] < 100 && p[2] < 100) right = std::max(right, x);
    }
  }
  SDL_FreeSurface(rgba);
  return right;
}

TEST(TitleRun, PleaseWaitIsWholeOnScreenWhileTheChapterInstalls) {
  const auto dir = test::TempDir();
  const fs::path data = Data(dir, 3, 1, 3, [](json& m) { AddScenario(m, 4); });
  ASSERT_FALSE(data.empty());
  // Turn 7 shows "Installing..." (message 3 of the update table); turn 8 installs and saves
  // in one blocking step, with turn 7's picture on screen all the while.
  GameRun run = Launch(data, kUpdateKeys, 9, "7");
  ASSERT_EQ(run.result.status, 0) << run.log;
  ASSERT_EQ(run.state["ChapterCounter"], 4);
  AppContext& app = test::OffscreenApp(1);
  (void)app;
  SetAssetsDir(std::filesystem::path(VYR_SOURCE_DIR) / "assets");
  OpenSharedFont(1);
  ASSERT_NE(SharedFont.font(), nullptr);
  const int whole = 55 + TextWidth("Installing...");
  const int right = FirstLineRightEdge(data / "capture/frame-000007.png");
  EXPECT_GE(right, whole - 4);
  EXPECT_LE(right, whole + 1);
}

TEST(TitleRun, ASaveThroughASymbolicLinkKeepsTheLink) {
  // The player keeps the save in a synced folder and links it beside the game.
  const auto dir = test::TempDir();
  const fs::path data = Data(dir / "game", 3, 1, 3, [](json& m) { AddScenario(m, 4); });
  ASSERT_FALSE(data.empty());
  const fs::path synced = dir / "synced";
  fs::create_directories(synced);
  const std::string before = test::ReadFile(data / "Vyr.sp");
  fs::rename(data / "Vyr.sp", synced / "Vyr.sp");
  fs::create_symlink(synced / "Vyr.sp", data / "Vyr.sp");

  GameRun run = Launch(data, kUpdateKeys, 12);
  ASSERT_EQ(run.result.status, 0) << run.log;
  ASSERT_EQ(run.state["ChapterCounter"], 4);
  EXPECT_TRUE(fs::is_symlink(data / "Vyr.sp"));
  EXPECT_EQ(fs::read_symlink(data / "Vyr.sp"), synced / "Vyr.sp");
  const std::string sp = test::ReadFile(synced / "Vyr.sp");
  EXPECT_EQ(test::FileWord(sp, 64 + 300 + 4 * 355), 4);  // the installed chapter, saved
  // The backup and the temporary file live beside the save itself.
  EXPECT_EQ(test::ReadFile(synced / "Vyr.sp.bak1"), before);
  EXPECT_FALSE(fs::exists(data / "Vyr.sp.bak1"));
  EXPECT_FALSE(fs::exists(synced / "Vyr.sp.tmp"));
  EXPECT_FALSE(fs::exists(data / "Vyr.sp.tmp"));
}

}  // namespace
}  // namespace vyr
