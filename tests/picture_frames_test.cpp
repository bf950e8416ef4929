// The screen picture's shortcuts against its plainest form, over a sequence of frames whose
// changes land in different places: ink drawn in runs that bridge clear gaps (and sends to the
// window layer only the logical pixels it inks) against ink drawn pixel by pixel, and the
// composed window picture (rows kept from the frame before, streamed or plain writes) against
// the picture looked up one pixel at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/picture.h"

namespace vyr {
namespace {

// Coverage with what text ink has: full runs, soft edges, clear gaps of every width around the
// one a run bridges, lone pixels and a clear row.
std::vector<uint8_t> Coverage(int32_t w, int32_t h, int seed) {
  std::vector<uint8_t> alpha(size_t(w) * size_t(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    if (y == h / 2) continue;
    int32_t x = (y * 3 + seed) % 5;
    for (int32_t stroke = 0; x < w; ++stroke) {
      const int32_t length = 1 + (stroke * 7 + y + seed) % 13;
      for (int32_t k = 0; k < length && x + k < w; ++k) {
        const bool edge = k == 0 || k == length - 1;
        alpha[size_t(y) * w + size_t(x + k)] = edge ? uint8_t(40 + (x * 31 + y) % 200) : 255;
      }
      x += length + 1 + (stroke * 5 + y * 3 + seed) % (2 * kInkGap + 3);
    }
  }
  return alpha;
}

// The same ink as one run a pixel, as plain as ink can be.
Ink PixelByPixel(const std::vector<uint8_t>& alpha, int32_t w, int32_t h) {
  Ink ink;
  ink.width = w, ink.height = h;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t a = alpha[size_t(y) * w + size_t(x)];
      if (!a) continue;
      ink.runs.push_back({x, y, 1, int32_t(ink.coverage.size()), int32_t(ink.inked.size()), 1});
      ink.coverage.push_back(a);
      ink.inked.push_back({x, x + 1});
    }
  }
  return ink;
}

PixelBuffer Sprite() {
  PixelBuffer s;
  s.Reset(9, 7);
  for (int32_t y = 0; y < s.height; ++y) {
    for (int32_t x = 0; x < s.width; ++x) {
      const uint32_t alpha = (x + y) % 4 == 0 ? 0 : ((x * y) % 3 ? 0xFF : 0x90);
      s.Row(y)[x] = uint32_t(27 * x) << 24 | uint32_t(31 * y) << 16 | 0x4000 | alpha;
    }
  }
  return s;
}

struct Inks {
  Ink runs, plain;
};

// Frame `i` of the sequence: backgrounds that cover all, part or none of the screen, ink in
// opaque, translucent and alpha-0 colours moving between frames and cut by the edges, and fills,
// copies and stretches over and under it.
void DrawFrame(ScreenPicture& picture, int i, const std::vector<Inks>& inks, bool plain) {
  const int32_t s = picture.scale();
  const auto text = [&](size_t k, int32_t x, int32_t y, uint32_t colour) {
    picture.Text(plain ? inks[k].plain : inks[k].runs, x, y, colour);
  };
  static const PixelBuffer sprite = Sprite();
  switch (i) {
    case 0:
      picture.Fill(0, 0, 240, 240, 0xFF403020);
      text(0, 5 * s + 3, 10 * s + 1, 0xFFFFFFFF);
      text(1, 100 * s - 5, 200 * s, 0x80FF8000);
      break;
    case 1:  // the same rows but for one line that moves; a translucent fill over the ink
      picture.Fill(0, 0, 240, 240, 0xFF403020);
      text(0, 5 * s + 3, 10 * s + 1, 0xFFFFFFFF);
      text(1, 100 * s - 5 + i, 200 * s, 0x80FF8000);
      picture.Fill(20, 12, 60, 5, 0x7000FF00);
      break;
    case 2:  // nothing cleared: ink over ink, a half-transparent copy over it, cut by edges
      text(0, 7 * s + 1, 12 * s + 2, 0x0000C000);
      picture.Copy(sprite, {0, 0, 9, 7, 10, 14, i % 2 == 0});
      text(1, -30 * s + 1, -5 * s + 3, 0xFF0000FF);
      text(0, 230 * s + 2, 235 * s - 1, 0x40FFFFFF);
      break;
    case 3:  // an opaque fill over half the ink, new ink over its edge, a stretch beside it
      picture.Fill(0, 0, 40, 240, 0xFF102040);
      text(1, 30 * s + 5, 60 * s + 3, 0xFFE0E0E0);
      picture.Stretch(sprite, 0, 0, 9, 7, 150 * s + 1, 100 * s, 9 * s + 3, 7 * s - 1, false);
      break;
    default:  // a fresh screen with the ink only near the bottom
      picture.Fill(0, 0, 240, 240, 0xFFE0E0E0);
      text(0, 50 * s, 225 * s + i, 0xFF000000);
      break;
  }
}

struct Window {
  std::vector<uint32_t> pixels;
  bool opaque = false;
};

Window Composed(const ScreenPicture& picture, int32_t pitchWords) {
  const int32_t size = picture.windowSize();
  Window out;
  out.pixels.assign(size_t(pitchWords) * size_t(size) + 4, 0);
  // One word in: a window whose rows are not on a 16-byte boundary.
  out.opaque =
      picture.Compose(out.pixels.data() + (pitchWords == size ? 0 : 1), pitchWords * 4, true);
  return out;
}

TEST(PictureFrames, ShortcutsDrawThePlainPicture) {
  std::vector<Inks> inks;
  for (int seed : {0, 3}) {
    const int32_t w = 70 + 11 * seed, h = 23;
    const std::vector<uint8_t> alpha = Coverage(w, h, seed);
    inks.push_back({InkOf(alpha.data(), w, h), PixelByPixel(alpha, w, h)});
    // The fixture has gaps that runs bridge: fewer runs than inked stretches.
    ASSERT_LT(inks.back().runs.runs.size(), inks.back().runs.inked.size());
  }
  for (int32_t scale : {1, 3, 4, 8}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ScreenPicture fast, plain;
    fast.EnsureScale(scale);
    plain.EnsureScale(scale);
    const int32_t size = fast.windowSize();
    std::vector<uint32_t> kept(size_t(size) * size_t(size), 0);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      DrawFrame(fast, i, inks, false);
      DrawFrame(plain, i, inks, true);
      // The window as the direct present leaves it: rows unchanged since the frame before kept.
      const bool keptOpaque = fast.ComposeKept(kept.data(), size * 4, i > 0);
      const Window aligned = Composed(fast, size), unaligned = Composed(fast, size + 3);
      uint32_t alphaAll = 0xFF;
      int wrong = 0;
      for (int32_t y = 0; y < size && wrong < 5; ++y) {
        for (int32_t x = 0; x < size && wrong < 5; ++x) {
          const uint32_t want = plain.PixelAt(x, y), argb = want >> 8 | want << 24;
          alphaAll &= want;
          const uint32_t got[] = {fast.PixelAt(x, y), kept[size_t(y) * size + x],
                                  aligned.pixels[size_t(y) * size + x],
                                  unaligned.pixels[1 + size_t(y) * (size + 3) + x]};
          const bool same = got[0] == want && got[1] == argb && got[2] == argb && got[3] == argb;
          if (!same) {
            ++wrong;
            ADD_FAILURE() << std::hex << "pixel " << std::dec << x << "," << y << std::hex
                          << ": plain " << want << " drawn " << got[0] << " kept " << got[1]
                          << " composed " << got[2] << " unaligned " << got[3];
          }
        }
      }
      // Whether the window is opaque decides how it is shown: every road must say it alike.
      const bool opaque = (alphaAll & 0xFF) == 0xFF;
      EXPECT_EQ(keptOpaque, opaque);
      EXPECT_EQ(aligned.opaque, opaque);
      EXPECT_EQ(unaligned.opaque, opaque);
    }
  }
}

}  // namespace
}  // namespace vyr
