// The screen effects event scripts draw over the scene: fades, flashes, wipes, the shake and
// the marker sprites, each advanced once a frame by the script's frame step.
#include <algorithm>

#include "scripts/scripts.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/sprites.h"
#include "scripts/scene_calls.h"

namespace vyr {

namespace {

// Draws one frame of the effect that EffectState selects and advances its EffectCounter, both kept
// in ScriptMachine between calls. Timed effects end by switching state themselves: 6 and 14 go to
// 4, 8 goes to 5 and 7 goes to 0. The counter moves per call, so a second call in a frame would
// double the speed.
constexpr int32_t kEffectSheet = 44;

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

}  // namespace

void DrawScriptEffect() {
  ScriptMachineRecord& m = ScriptMachine;
  const int32_t frame = Frame.FrameCounter;
  // Cleared on every call, so the shake stops as soon as state 9 is left.
  ScriptMachine.ShakeOffset = 0;
  switch (m.EffectState) {
    case 1:
      return Fill(0xFF000000, 0, 0, 240, 240);
    case 2:
      return Fill(0xFFFFFFFF, 0, 0, 240, 240);
    case 3:
      if (frame % 3 != 0) Fill(0xFFFFFFFF, 0, 0, 240, 240);
      return;
    case 4:
      return Fill(0xFF000000, 0, 0, 240, 160);
    case 5:
      return Fill(0xFFFFFFFF, 0, 0, 240, 160);
    case 6: {
      // Six bands grow four rows a call; at 10 each is 40 tall and they meet.
      m.EffectCounter = std::clamp(m.EffectCounter + 1, 0, 10);
      for (int32_t k = 0; k < 6; ++k) Fill(0xFF000000, 0, k * 40, 240, m.EffectCounter * 4);
      if (m.EffectCounter >= 10) {
        m.EffectState = 4;
        m.WaitCounter = 0;
      }
      return;
    }
    case 7: {
      // Counts down, so the starting value sets the length: 11 becomes 10 and covers all 240 rows,
      // then 24 fewer each call.
      m.EffectCounter = std::clamp(m.EffectCounter - 1, 0, 255);
      Fill(0xFF000000, 0, 0, 240, std::min(240, m.EffectCounter * 24));
      for (int32_t y = 36; y <= 228; y += 24) Fill(0xFF000000, 0, y, 240, 1);
      if (m.EffectCounter == 0) m.EffectState = 0;
      return;
    }
    case 8: {
      m.EffectCounter = std::clamp(m.EffectCounter + 1, 0, 16);
      if (m.EffectCounter <= 11) {
        // The square grows quadratically: 5 gives 50 pixels, 11 gives 242 and covers the screen.
        // Counts 12 to 16 then flash on even values.
        int32_t size = m.EffectCounter * m.EffectCounter * 2;
        Fill(0xFFFFFFFF, 120 - size / 2, 120 - size / 2, size, size);
      } else if (m.EffectCounter % 2 == 0) {
        Fill(0xFFFFFFFF, 0, 0, 240, 240);
      }
      if (m.EffectCounter >= 16) m.EffectState = 5;
      return;
    }
    case 9: {
      static constexpr int32_t kShake[4] = {0, 2, 0, -2};
      ScriptMachine.ShakeOffset = kShake[frame % 4];
      return;
    }
    case 12:
      return DrawFrame(kEffectSheet, 33, 12 + (frame / 2) % 3, 146, false);
    case 13: {
      int32_t ox = 0, oy = 0;
      FieldMapOrigin(ox, oy);
      // The wrap at 64 is a multiple of the eight-call bob, so the marker does not jump.
      m.EffectCounter = (m.EffectCounter + 1) % 64;
      return DrawFrame(kEffectSheet, 109, m.EffectX + ox,
                       m.EffectY + oy - (m.EffectCounter / 2) % 4, false);
    }
    case 14: {
      Fill(0xFF000000, 0, 0, 240, 240);
      // Drawn before the decrement: a start of 50 shows the full 200 pixels, and 1 still shows 4.
      Fill(0xFF606060, 20, 116, std::min(200, m.EffectCounter * 4), 8);
      if (m.EffectCounter > 0) --m.EffectCounter;
      if (m.EffectCounter == 0) m.EffectState = 4;
      return;
    }
    default:
      return;
  }
}

}  // namespace vyr
