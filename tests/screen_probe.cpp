// Reading back the offscreen screen.
#include "screen_probe.h"

#include <filesystem>

#include "runtime/graphics.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr::test {

AppContext& OffscreenAppWithFont() {
  AppContext& app = OffscreenApp(1);
  SetAssetsDir(std::filesystem::path(VYR_SOURCE_DIR) / "assets");
  OpenSharedFont(1);
  // Start from a copy of the current state and change just the font, so Init gets the screen's
  // other drawing settings back unchanged.
  GraphicsState state = *ScreenGraphics.state();
  state.font = &SharedFont;
  ScreenGraphics.Init(state);
  return app;
}

std::vector<uint32_t> ScreenRegion(AppContext& app, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t sw = 0, sh = 0;
  const std::vector<uint8_t> px = ScreenPixels(app, sw, sh);
  std::vector<uint32_t> out;
  for (int32_t row = y; row < y + h; ++row) {
    for (int32_t col = x; col < x + w; ++col) {
      // Pixels are four bytes each in rows of sw, so with sw = 240 the pixel (2, 1) starts at byte
      // 968. The rectangle must lie inside the screen.
      const uint8_t* p = &px[(size_t(row) * size_t(sw) + size_t(col)) * 4];
      out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  return out;
}

}  // namespace vyr::test
