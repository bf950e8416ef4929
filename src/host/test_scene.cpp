// The built-in test scenes. "draw" fills the screen with many moving rectangles and canvas
// copies every frame, roughly the load of a busy battle frame (a few hundred primitives).
#include "host/test_scene.h"

#include <chrono>
#include <thread>

#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/log.h"
#include "runtime/sound.h"

namespace vyr {
namespace {

// Effect 6 (the explosion) is the longest of the effects: easy to find in a recording.
constexpr int32_t kTestEffect = 6;
int32_t soundTestLevel = 0;

// "sound:L": on the first turn, sets sound level L and asks for the test effect twice (the
// second request in the same frame must not start it again), then waits in real time, even
// under the virtual clock, until the effect has been mixed, so that an audio driver writing
// to a file has all of it.
void SoundTestSceneStep(AppContext&) {
  ScreenGraphics.colour() = 0xFF402000;
  ScreenGraphics.FillRect(0, 0, 240, 240);
  if (Frame.FrameCounter != 0) return;
  SetMasterVolume(soundTestLevel);
  StopAllSound();
  PlaySoundEffect(kTestEffect);
  PlaySoundEffect(kTestEffect);
  LogInfo("sound test: level {}, {} effect(s) playing", soundTestLevel, EffectsPlaying());
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (EffectsPlaying() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(300ms);  // the driver writes the last mixed buffers
}

}  // namespace

bool IsTestSceneName(const std::string& name) {
  return name == "draw" || name == "sound:0" || name == "sound:1" || name == "sound:2" ||
         name == "sound:3";
}

void RunTestSceneStep(AppContext& app, const std::string& name) {
  if (name == "draw") return DrawTestSceneStep(app);
  if (IsTestSceneName(name)) {
    soundTestLevel = name.back() - '0';
    SoundTestSceneStep(app);
  }
}

void DrawTestSceneStep(AppContext&) {
  const int32_t t = Frame.FrameCounter;
  Graphics& g = ScreenGraphics;
  g.colour() = 0xFF302010;
  g.FillRect(0, 0, 240, 240);
  // A canvas drawn once per frame and shown twice, as the battle does with its backdrop.
  Graphics& c = CanvasGraphics[0];
  for (int i = 0; i < 16; ++i) {
    c.colour() = 0xFF000000u | uint32_t((i * 16 + t) & 0xFF) << 8 | uint32_t(i * 12);
    c.FillRect(i * 15, 0, 15, 240);
  }
  g.DrawImageRegion(Canvases[0], 0, 0, 0, 0, 240, 120);
  g.flipMode() = 1;
  g.DrawImageRegion(Canvases[0], 0, 120, 0, 0, 240, 120);
  g.flipMode() = 0;
  for (int i = 0; i < 300; ++i) {
    const int32_t x = (i * 37 + t * 3) % 240;
    const int32_t y = (i * 53 + t * 2) % 240;
    g.colour() = 0x80000000u | uint32_t(i * 2654435761u) >> 8;
    g.FillRect(x, y, 8 + i % 7, 6 + i % 5);
  }
}

}  // namespace vyr
