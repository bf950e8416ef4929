// Rectangle and image primitives on an offscreen renderer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "runtime/graphics.h"
#include "runtime/picture.h"
#include "test_support.h"

namespace vyr {
namespace {

struct Pixel {
  uint8_t r, g, b, a;
};

Pixel At(const std::vector<uint8_t>& px, int32_t width, int x, int y) {
  const size_t i = (size_t(y) * width + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

TEST(Graphics, FillRectCoversScaledPixels) {
  AppContext& app = test::OffscreenApp(3);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  ScreenGraphics.FillRect(10, 20, 5, 4);
  int32_t w = 0, h = 0;
  const auto px = test::ScreenPixels(app, w, h);
  ASSERT_EQ(w, 720);
  int covered = 0, minX = w, minY = h, maxX = -1, maxY = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (At(px, w, x, y).r == 255) {
        ++covered;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
  }
  EXPECT_EQ(minX, 30);
  EXPECT_EQ(minY, 60);
  EXPECT_EQ(maxX, 44);
  EXPECT_EQ(maxY, 71);
  EXPECT_EQ(covered, 15 * 12);
}

// What the window shows after a present, read back from the renderer: an opaque picture, then
// a fresh one with holes, whose holes must come out black rather than keep the frame before.
TEST(Graphics, PresentShowsOpaquePicturesAndHolesOverBlack) {
  AppContext& app = test::OffscreenApp(1);
  const auto window = [&app](int x, int y) {
    std::vector<uint8_t> px(size_t(240) * 240 * 4);
    EXPECT_EQ(
        SDL_RenderReadPixels(app.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), 240 * 4),
        0);
    return At(px, 240, x, y);
  };
  ScreenGraphics.colour() = 0xFF0000FF;  // opaque red over the whole picture
  ScreenGraphics.FillRect(0, 0, 240, 240);
  PresentNow();
  Pixel p = window(200, 200);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g + p.b, 0);

  // A new scale starts a transparent picture; only its top left quarter is drawn (green).
  CurrentPicture().EnsureScale(2);
  CurrentPicture().EnsureScale(1);
  ScreenGraphics.colour() = 0xFF00FF00;
  ScreenGraphics.FillRect(0, 0, 120, 120);
  PresentNow();
  p = window(10, 10);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.r + p.b, 0);
  p = window(200, 200);
  EXPECT_EQ(p.r + p.g + p.b, 0) << "a hole shows the frame before";
  ScreenGraphics.colour() = 0xFF000000;
  ScreenGraphics.FillRect(0, 0, 240, 240);
}

TEST(Graphics, HalfTransparentFillBlends) {
  AppContext& app = test::OffscreenApp(1);
  ScreenGraphics.colour() = 0xFF0000FF;  // opaque red
  ScreenGraphics.FillRect(0, 0, 10, 10);
  ScreenGraphics.colour() = 0x80FF0000;  // half-transparent blue
  ScreenGraphics.FillRect(0, 0, 10, 10);
  int32_t w = 0, h = 0;
  const Pixel p = At(test::ScreenPixels(app, w, h), w, 5, 5);
  EXPECT_NEAR(p.r, 127, 2);
  EXPECT_NEAR(p.b, 128, 2);
  EXPECT_EQ(p.g, 0);
}

TEST(Graphics, ZeroSizeFillsDrawNothing) {
  AppContext& app = test::OffscreenApp(2);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  ScreenGraphics.FillRect(10, 10, 0, 20);
  ScreenGraphics.FillRect(10, 10, 20, 0);
  int32_t w = 0, h = 0;
  const auto px = test::ScreenPixels(app, w, h);
  for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i], 0) << i / 4;
}

TEST(Graphics, FlipModeMirrorsImagesNotFills) {
  AppContext& app = test::OffscreenApp(2);
  // A 240 x 68 canvas: left half red, right half green.
  Graphics& c = CanvasGraphics[8];
  c.colour() = 0xFF0000FF;
  c.FillRect(0, 0, 120, 68);
  c.colour() = 0xFF00FF00;
  c.FillRect(120, 0, 120, 68);
  ScreenGraphics.flipMode() = 1;
  ScreenGraphics.DrawImage(Canvases[8], 0, 0);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  ScreenGraphics.FillRect(0, 100, 4, 4);  // fills ignore the flip mode
  ScreenGraphics.flipMode() = 0;
  int32_t w = 0, h = 0;
  const auto px = test::ScreenPixels(app, w, h);
  // Mirrored: green on the left, red on the right; covers 480 x 136 texture pixels.
  EXPECT_EQ(At(px, w, 10, 10).g, 255);
  EXPECT_EQ(At(px, w, 470, 10).r, 255);
  EXPECT_EQ(At(px, w, 470, 135).r, 255);
  EXPECT_EQ(At(px, w, 470, 136).r, 0);
  EXPECT_EQ(At(px, w, 0, 200).r, 255);
  EXPECT_EQ(At(px, w, 7, 207).b, 255);
}

TEST(Graphics, AbsentGraphicsDrawsNothing) {
  Graphics absent;
  absent.colour() = 0xFFFFFFFF;   // assignable even when absent
  absent.FillRect(0, 0, 10, 10);  // logs the warning, must not crash
  EXPECT_FALSE(absent.present());
}

}  // namespace
}  // namespace vyr

namespace vyr {
namespace {

// Text coverage is blended several pixels at a time; every coverage over every kind of ground
// (each channel below, equal to and above the colour's, clear and opaque alpha) must give the
// pixel-by-pixel result, whatever the run's length and where it starts.
TEST(Graphics, CoverageBlendMatchesThePerPixelFormula) {
  const auto expected = [](uint32_t word, uint32_t a, uint32_t d) {
    uint32_t out = uint8_t(a + (d & 0xFF) - a * (d & 0xFF) / 255);
    for (int shift : {8, 16, 24}) {
      const int32_t c = int32_t(word >> shift & 0xFF), dc = int32_t(d >> shift & 0xFF);
      out |= uint32_t(uint8_t((c - dc) * int32_t(a) / 255 + dc)) << shift;
    }
    return out;
  };
  const uint32_t grounds[] = {0x00000000u, 0xFFFFFFFFu, 0x80407F00u, 0x01FE80C0u, 0x7F7F7F7Fu};
  for (uint32_t word : {0x80407FFFu, 0xFF00FF80u, 0x0000007Fu}) {
    for (int32_t n : {1, 3, 4, 7, 9, 256}) {
      for (uint32_t ground : grounds) {
        std::vector<uint8_t> cover(size_t(n) + 1);
        std::vector<uint32_t> row(size_t(n) + 1, ground);
        for (uint32_t start = 0; start < 256; start += uint32_t(n)) {
          for (int32_t i = 0; i <= n; ++i) cover[size_t(i)] = uint8_t(start + uint32_t(i) * 37);
          std::fill(row.begin(), row.end(), ground);
          // One pixel in: the blocks do not start on an aligned boundary.
          BlendCoverage(row.data() + 1, cover.data() + 1, n, word);
          EXPECT_EQ(row[0], ground);
          for (int32_t i = 1; i <= n; ++i) {
            ASSERT_EQ(row[size_t(i)], expected(word, cover[size_t(i)], ground))
                << std::hex << "colour " << word << " ground " << ground << " coverage "
                << uint32_t(cover[size_t(i)]);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vyr
