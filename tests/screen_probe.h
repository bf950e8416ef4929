// Reading back what a scene painted on the offscreen screen, for the tests that check pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/app.h"

namespace vyr::test {

// The offscreen screen at scale 1 drawing with the game's shared font, as start-up opens it.
// The font is opened after the screen because making the screen resets its drawing state.
AppContext& OffscreenAppWithFont();

// The colours of the screen's rectangle (x, y, w, h) at scale 1, as 0xRRGGBB, row by row.
std::vector<uint32_t> ScreenRegion(AppContext& app, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace vyr::test
