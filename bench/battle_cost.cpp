// CPU cost of the battle engine: one engine step with 3 viruses, a full 30-slot attack pool
// and 6 field objects (no drawing), and one full battle frame with painting at scales 1, 4 and
// 8 on the offscreen software renderer, and the chip selection open over that field, each as a
// share of the 62.5 ms frame budget. The demo content is built with vyr-pack first, so the
// battle draws the demo's own sprites.
//
//   bench_battle_cost [STEPS] [FRAMES]     (defaults 200000 steps, 300 painted frames per scale)
#include <unistd.h>

#include <ctime>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "battle/attacks.h"
#include "battle/battle_paint.h"
#include "battle/battle_scene_state.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_step.h"
#include "battle/chip_select.h"
#include "battle/field_objects.h"
#include "boot/boot_tables.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "runtime/app.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/random.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace {

using namespace vyr;
namespace fs = std::filesystem;

constexpr double kBudgetMs = 62.5;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

fs::path BuildDemo() {
  const fs::path tools = fs::path(VYR_BINARY).parent_path() / "tools";
  const fs::path out = fs::temp_directory_path() / fmt::format("vyr-bench-battle-{}", getpid());
  const std::string command =
      fmt::format("'{}' build '{}' --out '{}' --quiet", (tools / "vyr-pack/vyr-pack").string(),
                  (fs::path(VYR_SOURCE_DIR) / "content/demo").string(), out.string());
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "vyr-pack could not build the demo content\n");
    std::exit(1);
  }
  return out;
}

void LoadTables(const fs::path& data) {
  if (ReadScratchpadFile(data / "Vyr.sp", Store.Scratchpad)) std::exit(1);
  LoadHeader();
  if (TryLoadDataSegments()) std::exit(1);
  DecodeBattleTablesFromStore();
}

// The busy field the benchmark measures: encounter 8 (three viruses), six field objects and
// thirty mines (objects that stay for 120 frames).
void SetUpBusyField() {
  Player.HP = Player.MaxHP = 1000;
  Chips.Folder[0].Entries = kDefaultFolder;
  Scene.GameMode = kModeField;
  BattleEnvironment.ScriptedMarker = -1;
  if (!SetUpBattle(8)) std::exit(1);
  const int32_t spots[6][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {3, 0}, {3, 2}};
  for (int32_t s = 0; s < kFieldObjectSlots; ++s)
    InitFieldObject(s, 1, spots[s][0], spots[s][1], 0);
  for (int32_t s = 0; s < kAttackSlots; ++s) SpawnAttack(s, 15, s % 3, s % 3, 1, kOwnerNavi);
}

struct Snapshot {
  BattleFieldRecord field;
  NaviBattleState navi;
  VirusPoolRecord viruses;
  AttackPoolRecord attacks;
  FieldObjectPoolRecord objects;
  BattleControlRecord battle;
  void Take() {
    field = BattleField, navi = Navi, viruses = Viruses, attacks = Attacks, objects = FieldObjects;
    battle = Battle;
  }
  void Put() const {
    BattleField = field, Navi = navi, Viruses = viruses, Attacks = attacks, FieldObjects = objects;
    Battle = battle;
  }
};

// Mean CPU ms of `body` over `n` runs, less the cost of putting the snapshot back each run.
template <typename Body>
double PerRunMs(long n, const Snapshot& snap, Body body) {
  const double a = CpuSeconds();
  for (long i = 0; i < n; ++i) snap.Put();
  const double restore = CpuSeconds() - a;
  const double b = CpuSeconds();
  for (long i = 0; i < n; ++i) {
    snap.Put();
    body();
  }
  return (CpuSeconds() - b - restore) * 1000.0 / double(n);
}

void Report(const char* what, double ms) {
  fmt::print("{:<34} {:>10.4f} ms {:>9.3f}% of budget\n", what, ms, 100.0 * ms / kBudgetMs);
}

}  // namespace

int main(int argc, char** argv) {
  const long steps = argc > 1 ? std::atol(argv[1]) : 200000;
  const long frames = argc > 2 ? std::atol(argv[2]) : 300;
  const fs::path data = BuildDemo();
  SeedRandom(11);
  LoadTables(data);
  SetUpBusyField();
  Snapshot busy;
  busy.Take();
  uint32_t key = 0;
  int32_t activeObjects = 0;
  for (const AttackObject& o : Attacks.Slots) activeObjects += o.Active;
  fmt::print("busy field: {} live viruses, {} attack objects, 6 field objects\n",
             Battle.LiveViruses, activeObjects);
  Report("engine step (no drawing)", PerRunMs(steps, busy, [&] {
           StepActionFrame(key, 0);
           ++Frame.FrameCounter;
         }));

  // The screen is set up as the headless game sets it up: the software renderer with no GL
  // stack behind the window, and a streaming texture in the window's own pixel layout.
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  AppContext app;
  app.window = SDL_CreateWindow("bench", 0, 0, 240, 240, 0);
  app.renderer = SDL_CreateRenderer(app.window, -1, 0);
  SDL_SetRenderDrawBlendMode(app.renderer, SDL_BLENDMODE_BLEND);
  CreateCanvases(app.renderer);
  SetPresentContext(&app);
  LoadSheetTables(Store.DataSegments[0]);
  LoadImagePackA(Store.DataSegments[1]);
  LoadImagePackB(Store.DataSegments[2]);
  for (int scale : {1, 4, 8}) {
    if (app.screenTexture) SDL_DestroyTexture(app.screenTexture);
    app.screenTexture = SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, 240 * scale, 240 * scale);
    SDL_SetTextureScaleMode(app.screenTexture, SDL_ScaleModeNearest);
    app.destination = DestinationRect(false, scale, 0, 0);
    SDL_SetWindowSize(app.window, 240 * scale, 240 * scale);
    SetDisplayScale(scale);
    OpenSharedFont(scale);
    GraphicsState screen;
    screen.scale = float(scale);
    screen.renderer = app.renderer;
    screen.target = app.screenTexture;
    screen.font = &SharedFont;
    ScreenGraphics.Init(screen);
    BattleField.RepaintAll = true;
    busy.field.RepaintAll = true;
    // The panel image is drawn once a battle (and after darkening); a frame repaints only the
    // panels that changed, as the game does.
    busy.Put();
    RefreshPanelImage();
    busy.field = BattleField;
    const double ms = PerRunMs(frames, busy, [&] {
      StepActionFrame(key, 0);
      PaintActionFrame();
      PresentNow();
      ++Frame.FrameCounter;
    });
    Report(fmt::format("painted battle frame, scale {}", scale).c_str(), ms);
    // The chip selection open over the same field, taking input (no key pressed).
    busy.Put();
    Battle.Hand.fill(-1);
    DrawHand(BattleFolder(), 10);
    ChipSelect.ScreenAnim = 0;
    Snapshot select;
    select.Take();
    const double selectMs = PerRunMs(frames, select, [&] {
      ChipSelectStep();
      PresentNow();
      ++Frame.FrameCounter;
    });
    Report(fmt::format("painted chip selection, scale {}", scale).c_str(), selectMs);
  }
  std::error_code ec;
  fs::remove_all(data, ec);
  return 0;
}
