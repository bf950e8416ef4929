// Fills the screen with many moving rectangles and canvas copies every frame, roughly the
// load of a busy battle frame (a few hundred primitives).
#include "host/test_scene.h"

#include "runtime/frame.h"
#include "runtime/graphics.h"

namespace vyr {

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
