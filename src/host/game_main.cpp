// Start-up and the paced main loop.
#include "host/game_main.h"

#include <fstream>
#include <random>
#include <sstream>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "config/online_settings.h"
#include "config/pc_settings.h"
#include "config/settings_overlay.h"
#include "resources/scene_state.h"
#include "boot/boot.h"
#include "world/scene_flow.h"
#include "host/backup_panel.h"
#include "host/capture.h"
#include "host/game_files.h"
#include "host/online_panel.h"
#include "host/state_dump.h"
#include "host/turn.h"
#include "title/title.h"
#include "resources/backups.h"
#include "resources/scratchpad.h"
#include "resources/stored_data.h"
#include "runtime/clock.h"
#include "runtime/dialog.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/key_wait.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/random.h"
#include "runtime/recorder.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

// Headless runs use SDL's own null back ends: the offscreen video driver with the software
// renderer, and a silent audio driver unless the caller chose one (tests pick "disk").
void SelectHeadlessDrivers() {
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // Without this SDL shows the software window surface through a GL renderer, which on a
  // machine without a GPU spins up a whole software GL stack for nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
}

std::string SettingsBanner(const CommandLine& options) {
  std::string bindings;
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    bindings +=
        fmt::format("{}{}={}", i ? " " : "", kHandsetKeys[i].name, PcSettings.KeyBindings[i]);
  }
  return fmt::format(
      "vyr {}\ndata directory: {}\nassets directory: {}\nheadless: {}\n"
      "settings: scale={} fullscreen={}\nkeys: {}\n",
      VYR_VERSION, options.dataDir.string(), AssetsDir().string(), options.headless ? "yes" : "no",
      PcSettings.Scale, PcSettings.Fullscreen ? "true" : "false", bindings);
}

void LoadInputScript(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("Could not read the input script {}", path.string());
    EndProcess(2);
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ScriptedKey> keys;
  const std::string error = ParseInputScript(text.str(), keys);
  if (!error.empty()) {
    LogError("{}: {}", path.string(), error);
    EndProcess(2);
  }
  SetInputScript(std::move(keys));
}

// Steps 5 to 11: scale, window, renderer, screen texture and destination rectangle.
void CreateWindowAndRenderer(AppContext& app, const CommandLine& options) {
  int32_t scale = PcSettings.Scale;
  if (options.scale) {
    NoteRunScaleOverride(PcSettings.Scale);
    scale = *options.scale;
  } else if (scale == 0 && options.headless) {
    scale = 1;  // an offscreen display has no meaningful size
  } else if (scale == 0) {
    SDL_Rect bounds;
    const bool known = SDL_GetDisplayBounds(0, &bounds) == 0;
    scale = AutomaticScale(known, bounds.w, bounds.h);
  }
  PcSettings.Scale = scale;
  SetDisplayScale(scale);

  app.window = SDL_CreateWindow("Vyr PC English", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                240 * scale, 240 * scale, 0);
  if (app.window) app.renderer = SDL_CreateRenderer(app.window, -1, 0);
  if (app.renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(app.renderer, &info) == 0) {
      LogInfo("Video driver {}, renderer {}, scale {}", SDL_GetCurrentVideoDriver(), info.name,
              scale);
    }
    SDL_SetRenderDrawBlendMode(app.renderer, SDL_BLENDMODE_BLEND);
    // The screen picture is drawn in memory and written into this texture once per frame;
    // ARGB8888 is the window's own layout, so showing it is a plain copy.
    app.screenTexture = SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, 240 * scale, 240 * scale);
  }
  if (app.screenTexture) {
    SDL_SetTextureScaleMode(app.screenTexture, SDL_ScaleModeNearest);
    ApplyFullscreen(app, PcSettings.Fullscreen != 0, scale);
  }
  app.canvasWidth = 240;
  app.canvasHeight = 240;
  app.marginX = (app.canvasWidth - 240) / 2;
  app.marginY = (app.canvasHeight - 240) / 2;
}

// Step 15: the archive's icon becomes the window's; a missing or undecodable file leaves the
// default icon.
void SetWindowIcon(AppContext& app) {
  if (!app.window) return;
  const std::string path = DataPath("Vyr/icon48.gif").string();
  SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
  if (!stream) return;
  SDL_Surface* icon = IMG_LoadTyped_RW(stream, 1, "gif");
  if (!icon) return;
  SDL_SetWindowIcon(app.window, icon);
  SDL_FreeSurface(icon);
}

// While the settings overlay is open its iterations are turns: scripted input advances, the
// whole window is captured (the overlay over the dimmed picture) and --frames still ends
// the run, unless the overlay is closing and its changes are yet to be applied.
void OverlayTurn(AppContext& app, int32_t turn, bool closing) {
  const CommandLine& options = Options();
  if (options.captureDir && (!options.captureFrames || options.captureFrames->count(turn))) {
    CaptureWindow(app, *options.captureDir, turn);
  }
  if (closing) return;
  DumpStateAfterTurn();
  if (options.frames && Frame.LoopTurn >= *options.frames) EndProcess(0);
}

// --list-backups and --restore-backup: no window, no game; the answer on standard output and
// a problem on standard error with a non-zero status.
int BackupCommand(const CommandLine& options) {
  SetDataDir(options.dataDir);
  if (options.restoreBackup) {
    const std::string error = RestoreBackup(*options.restoreBackup);
    if (!error.empty()) {
      fmt::print(stderr, "vyr: {}\n", error);
      return 1;
    }
    fmt::print("Backup generation {} is now {}; the file it replaced is {}.\n",
               *options.restoreBackup, SaveFilePath().string(), BackupPath(1).string());
    return 0;
  }
  const auto backups = ListBackups();
  if (backups.empty()) fmt::print("No backups of {}\n", SaveFilePath().string());
  for (const BackupInfo& info : backups) fmt::print("{}\n", FormatBackupLine(info));
  return 0;
}

[[noreturn]] void MainLoop(AppContext& app) {
  for (;;) RunOneTurn(app);
}

}  // namespace

void RunGame(const CommandLine& options) {
  SetOptions(options);
  SetDataDir(options.dataDir);
  // An installed program started from a folder the player cannot write (its own, say) would
  // fail at the first save; better to say so now and where the data belongs.
  if (!IsWritableDir(options.dataDir)) {
    const std::string message = fmt::format(
        "The data directory {} cannot be written. Put Vyr.jar and Vyr.sp in {} (or another "
        "folder you can write) and start the game with --data-dir {}.",
        std::filesystem::absolute(options.dataDir).string(), SuggestedDataDir().string(),
        SuggestedDataDir().string());
    fmt::print(stderr, "vyr: {}\n", message);
    if (!options.headless) {
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vyr", message.c_str(), nullptr);
    }
    EndProcess(1);
  }
  // Step 1: the settings. config.ini lives in the data directory, which only the command
  // line names, so it is read here rather than before the entry point.
  LoadPcSettings();
  LoadOnlineSettings();
  // The random source was seeded from the system before main(); --seed makes a run repeatable.
  if (options.seed) SeedRandom(*options.seed);
  if (options.recordFile) {
    // A recording names its seed, so a run without --seed takes one from the system here.
    uint64_t seed = 0;
    if (options.seed) {
      seed = *options.seed;
    } else {
      std::random_device system;
      seed = uint64_t(system()) << 32 | system();
      SeedRandom(seed);
    }
    if (StartRecording(*options.recordFile, seed, VYR_VERSION)) {
      AddExitHook([] { FinishRecording(Frame.LoopTurn - 1); });
    }
  }
  if (options.headless) {
    InstallClock(MakeVirtualClock());
    // Screens that wait for a key take the input script's next key instead of a person's.
    SetKeyWaitSource(KeyWaitSource::Script);
    SelectHeadlessDrivers();
  }
  OpenLogFile(DataPath("vyr.log"), SettingsBanner(options));
  if (options.dumpState) {
    const auto path = *options.dumpState;
    AddExitHook([path] { WriteStateDump(path); });
  }
  if (options.captureDir) {
    std::error_code ec;
    std::filesystem::create_directories(*options.captureDir, ec);
  }
  if (options.inputFile) LoadInputScript(*options.inputFile);

  // Steps 2 to 4: the platform libraries.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    LogError("SDL could not start: {}", SDL_GetError());
    EndProcess(1);
  }
  // Failures the player must see get a message box; headless runs only log them.
  if (!options.headless) InstallMessageBoxDialogs();
  TTF_Init();
  IMG_Init(IMG_INIT_PNG);

  static AppContext app;
  CreateWindowAndRenderer(app, options);
  // End of step 10: the settings overlay on this window and renderer.
  if (InitSettingsOverlay(app)) {
    SetOverlayTurnHook(OverlayTurn);
    if (options.testScene.empty()) SetBackupsSection(DrawBackupsSection);
    SetOnlineSection(DrawOnlineSection);
  }
  SetPresentContext(&app);

  // Step 12: the screen Graphics.
  GraphicsState screen;
  screen.scale = float(DisplayScale());
  screen.renderer = app.renderer;
  screen.target = app.screenTexture;
  screen.font = &SharedFont;
  ScreenGraphics.Init(screen);

  // Step 13: the font, sized for the display scale.
  OpenSharedFont(DisplayScale());

  // Steps 14 and 16: the game files, unpacked if need be, and the scratchpad. The built-in
  // test scene needs no game data.
  const bool gameData = options.testScene.empty();
  if (gameData) {
    PrepareGameFiles();
    SetWindowIcon(app);
    // A restore chosen in the settings overlay of an earlier run.
    ApplyPendingRestore();
    LoadScratchpadFile();
  }

  // Step 17: audio; without a device the game runs silent.
  StartAudio();

  // Step 18: the offscreen canvases.
  CreateCanvases(app.renderer);

  // Step 19: the title picture (none when the data tree has none).
  if (gameData) LoadTitleImage();

  // Step 20: the boot sequence, which loads the stored data and builds the game tables.
  if (gameData) BootSequence(app);

  // Step 21: the title music. Test scenes make their own sounds.
  if (options.testScene.empty()) PlayMusic(0);

  // Step 22: the title first.
  AddSceneFlowNewGameSteps();
  Scene.GameMode = kModeTitle;
  Input.KeyEvent = 0;
  MainLoop(app);
}

int GameEntry(int argc, char** argv) {
  CommandLine options;
  std::string error;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!ParseCommandLine(args, options, error)) {
    fmt::print(stderr, "vyr: {}\n", error);
    return 2;
  }
  if (options.help) {
    fmt::print("{}", UsageText());
    return 0;
  }
  if (options.version) {
    fmt::print("vyr {}\n", VYR_VERSION);
    return 0;
  }
  if (options.listBackups || options.restoreBackup) return BackupCommand(options);
  if (options.checkOnline) return CheckOnlineCommand(options);
  if (options.assetsDir.empty()) options.assetsDir = LocateAssetsDir(argv[0]);
  SetAssetsDir(options.assetsDir);
  RunGame(options);
}

}  // namespace vyr
