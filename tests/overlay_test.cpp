// The F1 settings overlay driven through headless runs of the game with scripted input, the
// rebinding rule, the F1 hint and game controllers in the event pump.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "config/pc_settings.h"
#include "config/settings_overlay.h"
#include "runtime/clock.h"
#include "runtime/gamepad.h"
#include "runtime/input.h"
#include "runtime/paths.h"
#include "test_support.h"

namespace vyr {
namespace {

// Window pixels of the overlay's widgets at scales 1 to 3 (the window is drawn at (0, 0) in
// the library's default font and style).
constexpr const char* kClickScaleField = "click 40 58";
constexpr const char* kClickFullScreen = "click 15 99";
constexpr const char* kClickUpButton = "click 167 145";

struct Run {
  test::RunResult result;
  nlohmann::json state;
  std::string config;  // config.ini afterwards, "<none>" when absent
};

// Runs the draw test scene headless in `dir` with `script` for `frames` turns.
Run RunOverlay(const std::filesystem::path& dir, const std::string& script, int frames,
               std::vector<std::string> extra = {}) {
  test::WriteFile(dir / "input.txt", script);
  std::vector<std::string> args = {"--headless",
                                   "--data-dir",
                                   dir.string(),
                                   "--test-scene",
                                   "draw",
                                   "--input",
                                   (dir / "input.txt").string(),
                                   "--frames",
                                   std::to_string(frames),
                                   "--dump-state",
                                   (dir / "state.json").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  Run run;
  run.result = test::RunGame(args);
  EXPECT_EQ(run.result.status, 0) << run.result.output;
  run.state = nlohmann::json::parse(test::ReadFile(dir / "state.json"), nullptr, false);
  run.config =
      std::filesystem::exists(dir / "config.ini") ? test::ReadFile(dir / "config.ini") : "<none>";
  return run;
}

TEST(SettingsOverlay, OpeningAndClosingWithoutChangeWritesNothing) {
  const auto dir = test::TempDir();
  // Closed by F1, then by Escape; --frames counts the overlay's turns, the frame counter not.
  auto run = RunOverlay(dir, "2 press F1\n5 press F1\n7 press F1\n9 press Escape\n", 12);
  EXPECT_EQ(run.config, "<none>");
  EXPECT_EQ(run.state["FrameCounter"], 12 - 5);
  EXPECT_FALSE(run.state["SettingsOverlay"]["Open"]);
  EXPECT_TRUE(std::filesystem::exists(dir / "imgui.ini"));  // the library's own file

  const std::string handWritten = "[display]\nscale=2\n";
  test::WriteFile(dir / "config.ini", handWritten);
  run = RunOverlay(dir, "1 press F1\n3 press Escape\n", 6);
  EXPECT_EQ(run.config, handWritten);
}

TEST(SettingsOverlay, ChangedScaleIsSavedForTheNextLaunch) {
  const auto dir = test::TempDir();
  test::WriteFile(dir / "config.ini", "[display]\nscale=3\n[online]\nserver=https://x.test/\n");
  const std::string script =
      std::string("2 press F1\n4 ") + kClickScaleField + "\n6 type 5\n7 press Return\n9 press F1\n";
  // Still open at the end of the run: the label shows the new size.
  auto run = RunOverlay(dir, script, 9);
  EXPECT_TRUE(run.state["SettingsOverlay"]["Open"]);
  EXPECT_EQ(run.state["SettingsOverlay"]["ScaleLabel"], "1200x1200 (Updated next launch)");
  EXPECT_EQ(ScaleLabelText(5), "1200x1200 (Updated next launch)");
  EXPECT_EQ(run.config, "[display]\nscale=3\n[online]\nserver=https://x.test/\n");

  run = RunOverlay(dir, script, 12);
  EXPECT_NE(run.config.find("[display]\r\nscale=5\r\nfullscreen=false\r\n"), std::string::npos)
      << run.config;
  EXPECT_NE(run.config.find("\r\n[online]\r\nserver=https://x.test/"), std::string::npos);
  EXPECT_EQ(run.state["PcSettings"]["Scale"], 3);  // the window keeps its size
  EXPECT_EQ(run.state["Scale"], 3);
}

TEST(SettingsOverlay, TypedScaleIsClampedToOneToEight) {
  const struct {
    const char* typed;
    int scale;
    const char* label;
  } cases[] = {{"0", 1, "240x240 (Updated next launch)"},
               {"12", 8, "1920x1920 (Updated next launch)"}};
  for (const auto& c : cases) {
    const auto dir = test::TempDir();
    const auto run = RunOverlay(
        dir, std::string("1 press F1\n3 ") + kClickScaleField + "\n5 type " + c.typed + "\n", 7,
        {"--scale", "2"});
    EXPECT_EQ(run.state["SettingsOverlay"]["EditSettings"]["Scale"], c.scale) << c.typed;
    EXPECT_EQ(run.state["SettingsOverlay"]["ScaleLabel"], c.label) << c.typed;
  }
}

TEST(SettingsOverlay, FullScreenIsSavedAndAppliedAtOnce) {
  const auto dir = test::TempDir();
  // The scale chosen for this run on the command line is not saved with it.
  test::WriteFile(dir / "config.ini", "[display]\nscale=3\n");
  const auto run =
      RunOverlay(dir, std::string("1 press F1\n3 ") + kClickFullScreen + "\n6 press F1\n", 8,
                 {"--scale", "2"});
  EXPECT_NE(run.config.find("scale=3\r\nfullscreen=true"), std::string::npos) << run.config;
  EXPECT_TRUE(run.state["PcSettings"]["Fullscreen"]);
  // Full screen keeps the desktop's mode rather than switching the monitor's.
  EXPECT_EQ(run.state["WindowFullscreen"], "desktop");
}

TEST(SettingsOverlay, FullScreenAtStartUpUsesTheDesktopMode) {
  for (const bool on : {true, false}) {
    const auto dir = test::TempDir();
    test::WriteFile(dir / "config.ini",
                    std::string("[display]\nfullscreen=") + (on ? "true" : "false") + "\n");
    const auto run = RunOverlay(dir, "", 2);
    EXPECT_EQ(run.state["WindowFullscreen"], on ? "desktop" : "windowed");
  }
}

TEST(SettingsOverlay, ScaleLabelFollowsTheEditInItsOwnFrame) {
  // The run ends with the turn that types the value: the label already shows it.
  const auto dir = test::TempDir();
  const auto run = RunOverlay(
      dir, std::string("1 press F1\n3 ") + kClickScaleField + "\n5 type 4\n", 6, {"--scale", "2"});
  EXPECT_EQ(run.state["SettingsOverlay"]["EditSettings"]["Scale"], 4);
  EXPECT_EQ(run.state["SettingsOverlay"]["ScaleLabel"], "960x960 (Updated next launch)");
}

// A clock that records how the overlay waits between its frames.
class RecordingClock final : public Clock {
 public:
  int64_t NowNs() override { return now_; }
  void SleepMs(int64_t ms) override { now_ += ms * 1'000'000; }
  void WaitUntilNs(int64_t deadlineNs) override {
    ++spinningWaits;
    now_ = std::max(now_, deadlineNs);
  }
  void SleepUntilNs(int64_t deadlineNs) override {
    sleeps.push_back(deadlineNs - now_);
    now_ = std::max(now_, deadlineNs);
  }
  void IdleUntilNs(int64_t deadlineNs) override { now_ = std::max(now_, deadlineNs); }
  int spinningWaits = 0;
  std::vector<int64_t> sleeps;

 private:
  int64_t now_ = 1'000'000'000;
};

// The overlay's turn hook for the test below: F1 goes in after the first frame.
int overlayFrames = 0;
void CloseAfterFirstFrame(AppContext&, int32_t, bool) {
  if (++overlayFrames != 1) return;
  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.scancode = SDL_SCANCODE_F1;
  SDL_PushEvent(&f1);
}

TEST(SettingsOverlay, OwnLoopSleepsBetweenFrames) {
  AppContext& app = test::OffscreenApp(1);
  const auto saved = DataDir();
  SetDataDir(test::TempDir());
  ResetSettingsOverlay();
  ASSERT_TRUE(InitSettingsOverlay(app));
  auto owned = std::make_unique<RecordingClock>();
  RecordingClock* clock = owned.get();
  InstallClock(std::move(owned));
  overlayFrames = 0;
  SetOverlayTurnHook(CloseAfterFirstFrame);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  RunSettingsOverlay(app);
  EXPECT_EQ(overlayFrames, 2);
  // Each frame sleeps its 16.7 ms; none spins through its last millisecond.
  EXPECT_EQ(clock->spinningWaits, 0);
  EXPECT_EQ(clock->sleeps, (std::vector<int64_t>{16'666'667, 16'666'667}));
  InstallClock(MakeMonotonicClock());
  SetOverlayTurnHook(nullptr);
  ShutdownSettingsOverlay();
  ResetSettingsOverlay();
  SetDataDir(saved);
}

TEST(SettingsOverlay, RebindingRefusesKeysOfTheFirstTenBindings) {
  const auto dir = test::TempDir();
  // UP waits for a key (clicked with the pointer); the key of B is refused.
  const std::string refused =
      std::string("1 press F1\n3 ") + kClickUpButton + "\n6 press B\n8 press Escape\n";
  auto run = RunOverlay(dir, refused, 8, {"--scale", "2"});
  EXPECT_EQ(run.state["SettingsOverlay"]["RebindSlot"], 0);  // still waiting
  EXPECT_EQ(run.state["SettingsOverlay"]["EditSettings"]["KeyBindings"][0], 82);
  // Escape while waiting closes the overlay with the binding unchanged, and writes nothing.
  run = RunOverlay(dir, refused, 10, {"--scale", "2"});
  EXPECT_FALSE(run.state["SettingsOverlay"]["Open"]);
  EXPECT_EQ(run.state["PcSettings"]["KeyBindings"][0], 82);
  EXPECT_EQ(run.config, "<none>");

  // KP1 takes the key of KP2 (keypad bindings are not compared); UP then takes W.
  run = RunOverlay(dir,
                   "1 press F1\n2 rebind KP1\n8 press KP2\n9 rebind UP\n14 press W\n16 press F1\n"
                   "19 press KP2\n",
                   21);
  EXPECT_EQ(run.state["PcSettings"]["KeyBindings"][11], 90);
  EXPECT_EQ(run.state["PcSettings"]["KeyBindings"][0], 26);
  EXPECT_NE(run.config.find("\r\nUP=W\r\n"), std::string::npos) << run.config;
  EXPECT_NE(run.config.find("\r\nKP1=Keypad 2\r\nKP2=Keypad 2\r\n"), std::string::npos);
  // Back in the game the new bindings apply at once: keypad 2 now reports KP2 (the later).
  EXPECT_EQ(run.state["KeyEvent"], KeypadCode(2));
}

TEST(SettingsOverlay, GamepadRebinding) {
  const auto dir = test::TempDir();
  // KP5 waits for a button: A's button is refused, Y is taken; UP's button is cleared with
  // Delete. Back in the game Y reports KP5, and the D-pad no longer reports UP.
  const auto run = RunOverlay(dir,
                              "1 press F1\n2 rebind-pad KP5\n9 pad a\n10 pad y\n11 rebind-pad UP\n"
                              "18 press Delete\n19 press F1\n21 pad y\n23 pad dpup\n",
                              24);
  const auto& pad = run.state["PcSettings"]["GamepadBindings"];
  EXPECT_EQ(pad[15], SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(pad[4], SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(pad[0], kNoGamepadButton);
  EXPECT_NE(run.config.find("\r\n[gamepad]\r\nUP=none\r\n"), std::string::npos) << run.config;
  EXPECT_NE(run.config.find("\r\nKP5=y\r\n"), std::string::npos);
  EXPECT_EQ(run.state["KeyEvent"], KeypadCode(5));
}

TEST(SettingsOverlay, RebindRule) {
  auto keys = PcSettingsRecord::DefaultKeyBindings();
  const struct {
    int slot;
    uint16_t candidate;
    bool accepted;
  } cases[] = {
      {0, 27, false},   // UP on the key of B
      {0, 82, true},    // its own key
      {11, 90, true},   // KP1 on the key of KP2
      {11, 29, false},  // KP1 on the key of A
      {9, 98, true},    // R on the key of KP0
      {3, 44, true},    // an unused key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RebindAccepted(keys, c.slot, c.candidate), c.accepted)
        << c.slot << " " << c.candidate;
  }
  const auto buttons = PcSettingsRecord::DefaultGamepadBindings();
  EXPECT_FALSE(RebindAccepted(buttons, 0, int8_t(0)));  // UP on A's button
  EXPECT_TRUE(RebindAccepted(buttons, 12, int8_t(3)));
}

TEST(SettingsOverlay, CapturedFrameShowsTheWindowOverTheDimmedPicture) {
  const auto dir = test::TempDir();
  const auto shots = dir / "shots";
  const auto run =
      RunOverlay(dir, "2 press F1\n", 5,
                 {"--scale", "2", "--capture", shots.string(), "--capture-frames", "1,4"});
  auto load = [](const std::filesystem::path& path) {
    SDL_Surface* png = IMG_Load(path.string().c_str());
    EXPECT_NE(png, nullptr) << path;
    SDL_Surface* rgba = png ? SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    SDL_FreeSurface(png);
    return rgba;
  };
  SDL_Surface* before = load(shots / "frame-000001.png");  // the picture behind the overlay
  SDL_Surface* overlay = load(shots / "frame-000004.png");
  ASSERT_TRUE(before && overlay);
  EXPECT_EQ(overlay->w, 480);
  EXPECT_EQ(overlay->h, 480);
  auto pixel = [](SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  };
  // Outside the settings window the picture is dimmed to about half.
  int dimmed = 0;
  for (int y = 260; y < 480; y += 20) {
    for (int x = 260; x < 480; x += 20) {
      const uint8_t* b = pixel(before, x, y);
      const uint8_t* o = pixel(overlay, x, y);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(o[k], b[k] * 127 / 255, 2) << x << "," << y;
      dimmed += b[0] + b[1] + b[2] > 0;
    }
  }
  EXPECT_GT(dimmed, 50);
  // Inside it, the window's own background, which the picture does not show through.
  int window = 0;
  for (int y = 120; y < 230; y += 10) {
    const uint8_t* o = pixel(overlay, 60, y);
    window += std::abs(o[0] - o[2]) < 24 && o[1] < 40;
  }
  EXPECT_GT(window, 5);
  SDL_FreeSurface(before);
  SDL_FreeSurface(overlay);
}

TEST(SettingsOverlay, InputScriptLinesForTheOverlay) {
  std::vector<ScriptedKey> keys;
  ASSERT_EQ(ParseInputScript(
                "3 click 10 20\n4 type 12\n5 rebind KP3\n6 pad start\n7 rebind-pad R\n", keys),
            "");
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[3].button, SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(keys[4].kind, ScriptedKey::Kind::RebindPad);
  EXPECT_EQ(keys[4].bindingIndex, 9);
  EXPECT_EQ(keys[0].kind, ScriptedKey::Kind::Click);
  EXPECT_EQ(keys[0].x, 10);
  EXPECT_EQ(keys[0].y, 20);
  EXPECT_EQ(keys[1].text, "12");
  EXPECT_EQ(keys[2].bindingIndex, 13);
  const char* bad[] = {"1 click 10",        "1 click 10 -2",
                       "1 click a b",       "1 rebind F1",
                       "1 rebind UP extra", "1 type",
                       "1 type a b",        "1 type 0123456789012345678901234567890123",
                       "1 pad UP",          "1 rebind-pad dpup"};
  for (const char* line : bad) {
    std::vector<ScriptedKey> out;
    EXPECT_NE(ParseInputScript(std::string(line) + "\n", out).find("line 1"), std::string::npos)
        << line;
  }
}

TEST(SettingsOverlay, HintIsDrawnIntoTheScreenTexture) {
  AppContext& app = test::OffscreenApp(2);
  ASSERT_TRUE(InitSettingsOverlay(app));
  DrawOverlayHint("Press F1 for settings");
  int32_t w = 0, h = 0;
  const auto pixels = test::ScreenPixels(app, w, h);
  ASSERT_EQ(w, 480);
  auto lit = [&](int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
        count += p[0] + p[1] + p[2] > 0;
      }
    }
    return count;
  };
  EXPECT_GT(lit(0, 0, 200, 30), 500);  // the hint window and its text, top left
  EXPECT_EQ(lit(0, 60, 480, 480), 0);  // nothing else
}

// A virtual game controller stands in for a real one.
TEST(Gamepad, ButtonsReachKeyEventAndHeldKeys) {
  AppContext& app = test::OffscreenApp(1);
  // The offscreen window never has focus; SDL drops controller input of unfocused programs.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(device);  // to move its buttons
  ASSERT_NE(joystick, nullptr);
  PcSettings = PcSettingsRecord{};
  ApplyKeyBindings();
  Input = InputState{};
  PumpEvents(app);  // opens the controller

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
  PumpEvents(app);
  EXPECT_EQ(Input.KeyEvent, KEY_DOWN);
  EXPECT_EQ(Input.HeldKeys, KEY_DOWN);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
  PumpEvents(app);
  EXPECT_EQ(Input.KeyEvent, KEY_SELECT);
  EXPECT_EQ(Input.HeldKeys, KEY_SELECT);

  // A rebound layout applies at once; the later binding wins a shared button.
  PcSettings.GamepadBindings[15] = SDL_CONTROLLER_BUTTON_START;
  ApplyKeyBindings();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 0);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  PumpEvents(app);
  EXPECT_EQ(Input.KeyEvent, KeypadCode(5));
  EXPECT_EQ(Input.HeldKeys, KEY_START | KeypadCode(5));

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
  PumpEvents(app);
  EXPECT_EQ(Input.HeldKeys, 0u);
  CloseGamepads();
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
  PcSettings = PcSettingsRecord{};
  ApplyKeyBindings();
}

}  // namespace
}  // namespace vyr
