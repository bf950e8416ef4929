// The body of the main loop.
#include "host/turn.h"

#include "host/capture.h"
#include "host/options.h"
#include "host/scene_dispatch.h"
#include "host/screenshot.h"
#include "host/state_dump.h"
#include "host/test_scene.h"
#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/process.h"
#include "runtime/sound.h"

namespace vyr {
namespace {

// After the scene step: the margin bars around the 240 x 240 picture, then the present.
void PresentTurn(AppContext& app) {
  Graphics& g = ScreenGraphics;
  const int32_t mx = app.marginX, my = app.marginY;
  g.colour() = 0xFF000000;
  g.FillRect(-mx, -my, app.canvasWidth, my);
  g.FillRect(-mx, 0, mx, 240);
  g.FillRect(-mx, 240, app.canvasWidth, my + 1);
  g.FillRect(240, 0, mx, 240);
  PresentNow();
}

}  // namespace

void RunOneTurn(AppContext& app) {
  const CommandLine& options = Options();
  Clock& clock = CurrentClock();
  const int64_t t0 = clock.NowNs();
  const int32_t turn = Frame.LoopTurn++;
  BeginInputTurn(turn);
  PumpEvents(app);
  Frame.FrameTimeMs = clock.NowNs() / 1'000'000;
  if (!options.testScene.empty()) {
    RunTestSceneStep(app, options.testScene);
  } else {
    RunSceneStep(app);
  }
  PresentTurn(app);
  if (ComfortRequests.Screenshot) {
    ComfortRequests.Screenshot = false;
    TakeScreenshot(app);
  }
  ClearEffectsStartedThisFrame();
  if (options.captureDir && (!options.captureFrames || options.captureFrames->count(turn))) {
    CaptureFrame(app, *options.captureDir, turn);
  }
  Frame.FrameCounter += 1;
  DumpStateAfterTurn();
  // Turns of the settings overlay count too (see the overlay's turn hook in game_main.cpp).
  if (options.frames && Frame.LoopTurn >= *options.frames) EndProcess(0);
  clock.WaitUntilNs(t0 + FramePeriodNs());
}

}  // namespace vyr
