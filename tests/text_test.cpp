// Text drawing at every display scale, the Japanese fallback font, and Shift-JIS conversion
// and cutting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "runtime/graphics.h"
#include "runtime/paths.h"
#include "runtime/sjis.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr {
namespace {

struct Screen {
  std::vector<uint8_t> px;
  int32_t w = 0, h = 0;
  const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

struct Box {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
};

Screen Grab(AppContext& app) {
  Screen s;
  s.px = test::ScreenPixels(app, s.w, s.h);
  return s;
}

// Bounding box of every pixel that is not black.
Box Ink(const Screen& s) {
  Box b;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      const uint8_t* p = s.At(x, y);
      if (p[0] | p[1] | p[2]) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
    }
  }
  return b;
}

std::filesystem::path FontFile() {
  return std::filesystem::path(VYR_SOURCE_DIR) / "assets" / "RobotoMono-Regular.ttf";
}

// The offscreen screen at `scale` with the shared font opened for it, as start-up does.
AppContext& UseScale(int32_t scale) {
  AppContext& app = test::OffscreenApp(scale);
  SetAssetsDir(FontFile().parent_path());
  OpenSharedFont(scale);
  EXPECT_NE(SharedFont.font(), nullptr) << "run scripts/setup.sh to install the font";
  GraphicsState state = *ScreenGraphics.state();
  state.font = &SharedFont;
  ScreenGraphics.Init(state);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  return app;
}

int32_t Advance(_TTF_Font* font, uint32_t ch) {
  int minX, maxX, minY, maxY, advance = 0;
  TTF_GlyphMetrics32(font, ch, &minX, &maxX, &minY, &maxY, &advance);
  return advance;
}

// Coverage of a glyph as the library renders it alone, trimmed to its ink.
struct Bitmap {
  int w = 0, h = 0;
  std::vector<uint8_t> a;
  bool operator==(const Bitmap&) const = default;
};

Bitmap Trim(const std::vector<uint8_t>& alpha, int width, int height, int fromX) {
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = fromX; x < width; ++x) {
      if (alpha[size_t(y) * width + x]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  }
  Bitmap b;
  if (x1 < 0) return b;
  b.w = x1 - x0 + 1, b.h = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) b.a.push_back(alpha[size_t(y) * width + x]);
  }
  return b;
}

std::vector<uint8_t> SurfaceAlpha(SDL_Surface* s) {
  std::vector<uint8_t> alpha;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) alpha.push_back(uint8_t(row[x] >> 24));
  }
  return alpha;
}

Bitmap LibraryGlyph(_TTF_Font* font, uint32_t ch) {
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255});
  if (!s) return {};
  const Bitmap b = Trim(SurfaceAlpha(s), s->w, s->h, 0);
  SDL_FreeSurface(s);
  return b;
}

TEST(Text, LaidOutLineMatchesTheLibrarysOwnLine) {
  // Without extra spacing, the glyph-by-glyph layout must give exactly the library's pixels.
  test::OffscreenApp(1);
  const char* text = "Vyr 0123 jgy_W! {Q}";
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    FontHolder holder;
    ASSERT_TRUE(holder.Open(FontFile(), 12 * scale, 0, {}));
    const TextLine line = holder.Layout(text);
    SDL_Surface* ref = TTF_RenderUTF8_Blended(holder.font(), text, SDL_Color{255, 255, 255, 255});
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(line.width, ref->w);
    EXPECT_EQ(line.height, ref->h);
    EXPECT_EQ(line.baseline, TTF_FontAscent(holder.font()));
    EXPECT_EQ(line.alpha, SurfaceAlpha(ref));
    EXPECT_EQ(holder.Measure(text), ref->w);
    SDL_FreeSurface(ref);
  }
}

TEST(Text, ScaleFourIsSetOnePixelTighterPerCharacter) {
  int32_t tighter[5] = {};
  for (int scale : {3, 4}) {
    AppContext& app = UseScale(scale);
    DrawString("IIIII", 0, 40);
    const Screen s = Grab(app);
    // Left edge of every I: the columns where ink starts after a gap.
    std::vector<int> starts;
    bool inked = false;
    for (int x = 0; x < s.w; ++x) {
      bool column = false;
      for (int y = 0; y < 40 * scale && !column; ++y) column = s.At(x, y)[0] > 0;
      if (column && !inked) starts.push_back(x);
      inked = column;
    }
    ASSERT_EQ(starts.size(), 5u);
    const int32_t step = starts[1] - starts[0];
    for (size_t i = 2; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], step);
    tighter[scale] = Advance(SharedFont.font(), 'I') - step;
  }
  EXPECT_EQ(tighter[3], 0);
  EXPECT_EQ(tighter[4], 1);
}

TEST(Text, BaselineAndWidthAtEveryScale) {
  // Roboto Mono's hinted advance is 7, 14, 22 and 29 pixels at 12, 24, 36 and 48 points, and
  // scale 4 takes one pixel off between characters.
  const int32_t startGameWidth[5] = {0, 70, 70, 73, 70};
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    AppContext& app = UseScale(scale);
    DrawStringBottom("HE", 0, 15);
    Box ink = Ink(Grab(app));
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(ink.bottom, 12 * scale - 1) << "baseline at logical y 12";
    EXPECT_GE(ink.left, 0);

    UseScale(scale);
    DrawString("H", 10, 20);
    ink = Ink(Grab(app));
    EXPECT_EQ(ink.bottom, 20 * scale - 1);
    EXPECT_GE(ink.left, 10 * scale);
    EXPECT_LT(ink.right, 10 * scale + Advance(SharedFont.font(), 'H'));

    UseScale(scale);
    EXPECT_EQ(TextWidth("START GAME"), startGameWidth[scale]);
    DrawString("START GAME", 0, 20);
    ink = Ink(Grab(app));
    EXPECT_LT(ink.right, (TextWidth("START GAME") + 1) * scale);
    EXPECT_GE(ink.right, (TextWidth("START GAME") - 2) * scale);
  }
}

TEST(Text, AlphaZeroColourDrawsOpaque) {
  AppContext& app = UseScale(2);
  ScreenGraphics.colour() = 0x000000FF;  // red with alpha 0
  DrawString("HHH", 10, 20);
  Screen s = Grab(app);
  int maxRed = 0, other = 0;
  for (int i = 0; i < s.w * s.h; ++i) {
    maxRed = std::max<int>(maxRed, s.px[i * 4]);
    other = std::max<int>(other, std::max(s.px[i * 4 + 1], s.px[i * 4 + 2]));
  }
  EXPECT_EQ(maxRed, 255);
  EXPECT_EQ(other, 0);
  // The same colour fills nothing: only text treats alpha 0 as opaque.
  const std::vector<uint8_t> before = s.px;
  ScreenGraphics.FillRect(0, 0, 240, 240);
  EXPECT_EQ(Grab(app).px, before);
}

TEST(Text, JapaneseComesFromTheFallbackFontNotBoxes) {
  UseScale(2);
  ASSERT_NE(SharedFont.fallback(), nullptr) << "fonts-ipafont-gothic is not installed";
  // Every character of a typical line exists in one of the two fonts.
  const std::u32string line = U"ＨＰ１２０「ヴィア」は、でんのうせかいへ…ー・！？漢字ｱｲ";
  for (char32_t ch : line) {
    EXPECT_TRUE(TTF_GlyphIsProvided32(SharedFont.font(), ch) ||
                TTF_GlyphIsProvided32(SharedFont.fallback(), ch))
        << "U+" << std::hex << uint32_t(ch);
  }

  // In a mixed line the kana is the fallback font's glyph, not the main font's empty box.
  const TextLine mixed = SharedFont.Layout("Aあ");
  const int32_t afterA = Advance(SharedFont.font(), 'A') + SharedFont.spacing();
  const Bitmap drawn = Trim(mixed.alpha, mixed.width, mixed.height, afterA);
  EXPECT_EQ(drawn, LibraryGlyph(SharedFont.fallback(), 0x3042));
  EXPECT_NE(drawn, LibraryGlyph(SharedFont.font(), 0x3042));
  EXPECT_EQ(SharedFont.Measure("Aあ"), afterA + Advance(SharedFont.fallback(), 0x3042));
}

TEST(Text, CachedGlyphsDrawTheSamePixels) {
  AppContext& app = UseScale(3);
  const char* text = "Cache \xE3\x81\x82\xE6\xBC\xA2 jq";  // "Cache あ漢 jq"
  SharedFont.ClearGlyphCache();
  DrawString(text, 5, 40);
  const Screen fresh = Grab(app);
  ASSERT_FALSE(Ink(fresh).empty());
  const size_t cached = SharedFont.CachedGlyphs();
  EXPECT_GT(cached, 0u);

  ScreenGraphics.colour() = 0xFF00FF00;
  DrawString(text, 5, 80);
  test::OffscreenApp(3);
  ScreenGraphics.colour() = 0xFFFFFFFF;
  DrawString(text, 5, 40);
  EXPECT_EQ(SharedFont.CachedGlyphs(), cached);
  EXPECT_EQ(Grab(app).px, fresh.px);
}

// Drawing lays each glyph's own ink (and one merged ink where neighbouring glyphs overlap)
// instead of the whole laid-out line. The result must be the pixels of the laid-out line's ink,
// over clear and half-covered ground, with an opaque colour, a translucent one and one of
// alpha 0 (drawn opaque), for fresh glyphs and for cached ones in another place and colour.
TEST(Text, GlyphInksDrawTheLaidOutLine) {
  // Box-drawing lines span their whole cell, so at scale 8, where characters are set two
  // pixels tighter, neighbours overlap and are drawn as one cluster.
  const char* texts[] = {"Lines \xE3\x81\x82 kept jq", "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x81"};
  size_t clusters = 0;
  for (int32_t scale : {1, 3, 8}) {
    for (const char* text : texts) {
      for (uint32_t colour : {0xFF20C0F0u, 0x8040FF80u, 0x00FF8000u}) {
        const auto ground = [] {
          ScreenGraphics.colour() = 0x80FF0000;
          ScreenGraphics.FillRect(10, 30, 40, 20);
        };
        AppContext& app = UseScale(scale);
        SharedFont.ClearGlyphCache();
        ground();
        ScreenGraphics.colour() = colour;
        DrawString(text, 7, 44);
        const Screen drawn = Grab(app);
        ASSERT_FALSE(Ink(drawn).empty());

        // Drawn again from the caches, elsewhere in white first.
        test::OffscreenApp(scale);
        ScreenGraphics.colour() = 0xFFFFFFFF;
        DrawString(text, 30, 100);
        test::OffscreenApp(scale);
        ground();
        ScreenGraphics.colour() = colour;
        DrawString(text, 7, 44);
        const Screen cached = Grab(app);

        test::OffscreenApp(scale);
        ground();
        const TextLine line = SharedFont.Layout(text);
        const auto ink = InkOf(line.alpha.data(), line.width, line.height);
        CurrentPicture().Text(ink, 7 * scale, 44 * scale - line.baseline, colour);
        const Screen reference = Grab(app);
        EXPECT_EQ(drawn.px, reference.px)
            << "scale " << scale << " " << text << " " << std::hex << colour;
        EXPECT_EQ(cached.px, reference.px) << "scale " << scale << " " << text;
        clusters = std::max(clusters, SharedFont.CachedClusters());
      }
    }
  }
  // The overlapping neighbours were drawn as clusters, so the merged path was taken.
  EXPECT_GT(clusters, 0u);
}

TEST(Text, WithoutAFontNothingIsDrawn) {
  AppContext& app = UseScale(1);
  FontHolder empty;
  GraphicsState state = *ScreenGraphics.state();
  state.font = &empty;
  ScreenGraphics.Init(state);
  DrawString("HELLO", 10, 20);
  EXPECT_EQ(std::string(SDL_GetError()), "Parameter 'font' is invalid");
  EXPECT_EQ(TextWidth("HELLO"), 0);
  DrawStringBottom("HELLO", 10, 20);
  EXPECT_TRUE(Ink(Grab(app)).empty());
  state.font = &SharedFont;
  ScreenGraphics.Init(state);

  // An empty text draws nothing either.
  UseScale(1);
  DrawString("", 10, 20);
  EXPECT_TRUE(Ink(Grab(app)).empty());
  EXPECT_EQ(TextWidth(""), 0);
}

std::string Bytes(std::initializer_list<uint8_t> b) {
  return std::string(b.begin(), b.end());
}

TEST(Sjis, CutNeverSplitsATwoByteCharacter) {
  struct Case {
    std::string bytes;
    size_t limit, expected;
  };
  const Case cases[] = {
      {Bytes({0x82, 0xA0, 0x41}), 0, 0}, {Bytes({0x82, 0xA0, 0x41}), 1, 0},
      {Bytes({0x82, 0xA0, 0x41}), 2, 2}, {Bytes({0x82, 0xA0, 0x41}), 3, 3},
      {Bytes({0x82, 0xA0, 0x41}), 9, 3},  // limit past the end of the line
      {Bytes({0x41, 0xE0, 0x40}), 2, 1},  // 0xE0..0xEF lead too
      {Bytes({0x41, 0xB1, 0x42}), 2, 2},  // half-width katakana is one byte
      {Bytes({0x41, 0x82}), 5, 1},        // a lead byte with its partner missing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SjisCut(c.bytes, c.limit), c.expected) << c.limit;
  }
}

TEST(Sjis, ConvertsCodePage932) {
  struct Case {
    std::string sjis, utf8;
  };
  const Case cases[] = {
      {"START GAME", "START GAME"},       {Bytes({0x82, 0xA0, 0x83, 0x41, 0x8A, 0xBF}), "あア漢"},
      {Bytes({0x87, 0x40}), "①"},          // an extension of code page 932
      {Bytes({0x5C, 0x7E}), "\\~"},        // not yen sign and overline
      {Bytes({0x81, 0x60}), "～"},         // the code page's full-width tilde
      {Bytes({0xB1, 0xDD}), "ｱﾝ"},         // half-width katakana
      {Bytes({0x41, 0x00, 0x42}), "A"},    // the line ends at a zero byte
      {Bytes({0x41, 0x82}), "A・"},        // a lead byte cut off
      {Bytes({0x85, 0x40, 0x41}), "・A"},  // an unassigned pair
  };
  for (const Case& c : cases) EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8);
}

TEST(Sjis, LongLinesStopAt128Units) {
  std::string kana;
  for (int i = 0; i < 150; ++i) kana += Bytes({0x82, 0xA0});
  std::string expected;
  for (int i = 0; i < 128; ++i) expected += "あ";
  EXPECT_EQ(SjisToUtf8(kana), expected);

  // 127 letters leave room for exactly one more character, two-byte or not.
  const std::string letters(127, 'A');
  EXPECT_EQ(SjisToUtf8(letters + Bytes({0x82, 0xA0}) + "BC"), letters + "あ");
  EXPECT_EQ(SjisToUtf8(std::string(4000, 'Z')), std::string(128, 'Z'));

  // A message line with a long inserted argument converts without overrunning anything.
  std::string inserted = Bytes({0x82, 0xA0}) + std::string(3000, 'x') + Bytes({0x82, 0xA0});
  const std::string converted = SjisToUtf8(inserted);
  EXPECT_EQ(converted, "あ" + std::string(127, 'x'));
}

}  // namespace
}  // namespace vyr
