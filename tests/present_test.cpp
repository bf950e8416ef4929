// Presenting on the software renderer: the picture composed straight into the window must leave
// the same window pixels as the picture copied there from a texture, frame after frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "runtime/graphics.h"
#include "runtime/picture.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr {
namespace {

std::vector<uint8_t> WindowPixels(AppContext& app, int32_t size) {
  std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
  EXPECT_EQ(
      SDL_RenderReadPixels(app.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), size * 4), 0)
      << SDL_GetError();
  return px;
}

// A small image with opaque, clear and half-transparent pixels.
Image Sprite() {
  PixelBuffer pixels;
  pixels.Reset(12, 10);
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) {
      const uint32_t alpha = (x + y) % 3 == 0 ? 0 : (x % 2 ? 0xFF : 0x80);
      pixels.Row(y)[x] = uint32_t(20 * x) << 24 | uint32_t(25 * y) << 16 | 0x6000 | alpha;
    }
  }
  return Image(nullptr, std::move(pixels));
}

// Frame `i` of a sequence whose changes land in different places: backgrounds, text that moves
// and changes colour, sprites, translucent fills over text, and one frame with holes.
void DrawFrame(int i, const Image& sprite) {
  Graphics& g = ScreenGraphics;
  if (i == 4) {
    // A new scale starts from a transparent picture; only part of it is drawn.
    ScreenPicture& picture = CurrentPicture();
    const int32_t scale = picture.scale();
    picture.EnsureScale(scale + 1);
    picture.EnsureScale(scale);
    g.colour() = 0xFF3070A0;
    g.FillRect(0, 0, 160, 100);
    g.colour() = 0xFFFFFFFF;
    DrawString("Holes round this", 4, 40);
    return;
  }
  g.colour() = i < 5 ? 0xFF103040 : 0xFF402010;
  g.FillRect(0, 0, 240, 240);
  // Frames 1 to 3 keep most rows as they were; the sprite moves back and forth.
  const int moved = i == 1 || i == 3 ? 0 : i;
  for (int line = 0; line < 6; ++line) {
    g.colour() = 0xFF000000u | uint32_t(0x302010 * (line + moved + 1));
    DrawString("Quick frames " + std::to_string(moved * 10 + line), 8 + 3 * moved,
               20 + 34 * line + moved);
  }
  g.DrawImage(sprite, 100 + 7 * i, i == 3 ? 150 : 60);
  g.DrawImage(sprite, 230, 230);  // cut by the edge
  g.colour() = 0x8000FF00;        // half-transparent over text
  g.FillRect(20, 30 + 20 * moved, 120, 14);
  g.colour() = 0x60FFFFFF;
  DrawString("translucent", 120, 200 - 5 * moved);
}

TEST(Present, WindowDrawnDirectlyMatchesTheTextureCopy) {
  const Image sprite = Sprite();
  for (int32_t scale : {1, 4, 8}) {
    SCOPED_TRACE(scale);
    AppContext& app = test::OffscreenApp(scale);
    OpenSharedFont(scale);
    const int32_t size = 240 * scale;
    SDL_SetWindowSize(app.window, size, size);
    std::vector<std::vector<uint8_t>> shown[2];
    for (int pass = 0; pass < 2; ++pass) {
      // A clip rect over the whole window changes nothing a copy shows, but keeps presenting
      // on the texture path: the second pass is the picture as the texture copy shows it.
      const SDL_Rect whole = {0, 0, size, size};
      SDL_RenderSetClipRect(app.renderer, pass == 1 ? &whole : nullptr);
      for (int i = 0; i < 7; ++i) {
        DrawFrame(i, sprite);
        PresentNow();
        shown[pass].push_back(WindowPixels(app, size));
      }
    }
    SDL_RenderSetClipRect(app.renderer, nullptr);
    for (size_t i = 0; i < shown[0].size(); ++i) {
      EXPECT_TRUE(shown[0][i] == shown[1][i]) << "frame " << i;
    }
    // The frame with holes shows black there, not the frame before.
    const uint8_t* corner = &shown[0][4][(size_t(size - 1) * size + size - 1) * 4];
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    SDL_SetWindowSize(app.window, 240, 240);
  }
  test::OffscreenApp(1);
}

// What draws over the picture afterwards (the settings overlay) finds it in a texture even
// when it went straight into the window.
TEST(Present, PresentedTextureHoldsADirectlyShownPicture) {
  AppContext& app = test::OffscreenApp(1);
  ScreenGraphics.colour() = 0xFF2040C0;
  ScreenGraphics.FillRect(0, 0, 240, 240);
  PresentNow();
  SDL_Texture* texture = PresentedTexture(app);
  ASSERT_NE(texture, nullptr);
  SDL_SetRenderDrawColor(app.renderer, 255, 255, 255, 255);
  SDL_RenderClear(app.renderer);
  SDL_RenderCopy(app.renderer, texture, nullptr, nullptr);
  std::vector<uint8_t> px = WindowPixels(app, 240);
  EXPECT_EQ(px[0], 0xC0);
  EXPECT_EQ(px[1], 0x40);
  EXPECT_EQ(px[2], 0x20);

  // Whatever drew over the window, the next present of the same picture shows all of it.
  SDL_RenderClear(app.renderer);
  SDL_RenderPresent(app.renderer);
  PresentNow();
  px = WindowPixels(app, 240);
  EXPECT_EQ(px[(239 * 240 + 239) * 4], 0xC0);
  EXPECT_EQ(px[(239 * 240 + 239) * 4 + 2], 0x20);
}

}  // namespace
}  // namespace vyr
