// Sheet images, image packs, sheet tables, palette sets and frame and number drawing, checked
// through the pixels they put on an offscreen screen.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "gif_maker.h"
#include "runtime/graphics.h"
#include "runtime/paths.h"
#include "runtime/sprites.h"
#include "test_support.h"

namespace vyr {
namespace {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& p) {
  return os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

struct Screen {
  std::vector<uint8_t> px;
  int32_t w = 0, h = 0;
  Rgba At(int x, int y) const {
    const size_t i = (size_t(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
};

Screen Grab(AppContext& app) {
  Screen s;
  s.px = test::ScreenPixels(app, s.w, s.h);
  return s;
}

Rgba Colour(uint32_t rgb) {
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

void Put32(std::vector<uint8_t>& out, uint32_t w) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) Put32(out, w);
  return out;
}

void SetFrames(int sheet, const std::vector<std::array<int32_t, 6>>& frames) {
  for (auto* t : {&Sheets.FrameX, &Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH, &Sheets.FrameDX,
                  &Sheets.FrameDY}) {
    (*t)[sheet].clear();
  }
  for (const auto& f : frames) {
    Sheets.FrameX[sheet].push_back(f[0]);
    Sheets.FrameY[sheet].push_back(f[1]);
    Sheets.FrameW[sheet].push_back(f[2]);
    Sheets.FrameH[sheet].push_back(f[3]);
    Sheets.FrameDX[sheet].push_back(f[4]);
    Sheets.FrameDY[sheet].push_back(f[5]);
  }
}

// A picture of `width` x `height` whose pixel i has palette index indexOf(i).
test::GifPicture Picture(int width, int height, std::vector<uint32_t> palette,
                         const std::function<uint8_t(int x, int y)>& indexOf,
                         int transparent = -1) {
  test::GifPicture p;
  p.width = width;
  p.height = height;
  p.palette = std::move(palette);
  p.transparent = transparent;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels.push_back(indexOf(x, y));
  }
  return p;
}

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = &test::OffscreenApp(1);
    Images.Reset();
    Sheets.Reset();
    Palettes.Reset();
    ScreenGraphics.flipMode() = 0;
  }
  void TearDown() override {
    ScreenGraphics.flipMode() = 0;
    CanvasGraphics[0].flipMode() = 0;
  }
  void Paint(uint32_t colour) {
    ScreenGraphics.colour() = colour;
    ScreenGraphics.FillRect(0, 0, 240, 240);
  }
  AppContext* app_ = nullptr;
};

TEST_F(SpritesTest, DecodedSheetKeepsItsPaletteAndTransparency) {
  AppContext& app = test::OffscreenApp(1);
  const auto gif = test::MakeGif(Picture(
      4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}, [](int x, int) { return uint8_t(x); }, 3));
  SheetImage image = DecodeSheetImage(gif);
  ASSERT_NE(image.texture, nullptr);
  ASSERT_NE(image.surface, nullptr);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  Images.SheetImages[5] = std::move(image);
  SetFrames(5, {{0, 0, 4, 2, 0, 0}});

  Paint(0xFFFFFFFF);
  DrawFrame(5, 0, 10, 10, false);
  const Screen s = Grab(app);
  EXPECT_EQ(s.At(10, 10), Colour(0xFF0000));
  EXPECT_EQ(s.At(11, 11), Colour(0x00FF00));
  EXPECT_EQ(s.At(12, 10), Colour(0x0000FF));
  EXPECT_EQ(s.At(13, 10), Colour(0xFFFFFF)) << "the transparent colour must not be drawn";

  // Bytes that are not a GIF leave an empty image that draws nothing.
  const std::string junk = "GIF89a this is not an image";
  EXPECT_EQ(DecodeSheetImage(std::span(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()))
                .texture,
            nullptr);
  EXPECT_EQ(DecodeSheetImage({}).texture, nullptr);
}

TEST_F(SpritesTest, PacksFillTheirSlotsAndLeaveBadImagesEmpty) {
  const auto good = test::MakeGif(
      Picture(3, 5, {0x000000, 0xFFFFFF}, [](int x, int y) { return uint8_t((x + y) & 1); }));
  const std::vector<uint8_t> bad = {'G', 'I', 'F', '8', '7', 'a', 1, 2, 3};

  // Pack A: image 0 good, 1 undecodable, 2 good, 3 runs past the end of the pack.
  std::vector<uint8_t> packA;
  std::vector<uint32_t> lengths(kPackASheets, 0);
  lengths[0] = uint32_t(good.size());
  lengths[1] = uint32_t(bad.size());
  lengths[2] = uint32_t(good.size());
  lengths[3] = 0xFFFFFFF0u;
  lengths[4] = uint32_t(good.size());
  for (uint32_t l : lengths) Put32(packA, l);
  packA.insert(packA.end(), good.begin(), good.end());
  packA.insert(packA.end(), bad.begin(), bad.end());
  packA.insert(packA.end(), good.begin(), good.end());
  packA.insert(packA.end(), good.begin(), good.begin() + 10);
  EXPECT_EQ(LoadImagePackA(packA), 2);
  EXPECT_NE(Images.SheetImages[0].texture, nullptr);
  EXPECT_EQ(Images.SheetImages[0].width, 3);
  EXPECT_EQ(Images.SheetImages[1].texture, nullptr);
  EXPECT_NE(Images.SheetImages[2].texture, nullptr);
  EXPECT_EQ(Images.SheetImages[3].texture, nullptr);
  EXPECT_EQ(Images.SheetImages[4].texture, nullptr);

  // Pack B: 16 length words; the 15 used images land in slots 42..56 and the 16th is ignored.
  std::vector<uint8_t> packB;
  for (int i = 0; i < 16; ++i) Put32(packB, uint32_t(i == 14 || i == 15 ? good.size() : 0));
  packB.insert(packB.end(), good.begin(), good.end());
  packB.insert(packB.end(), good.begin(), good.end());
  EXPECT_EQ(LoadImagePackB(packB), 1);
  EXPECT_NE(Images.SheetImages[56].texture, nullptr);
  EXPECT_EQ(Images.SheetImages[42].texture, nullptr);

  // A block too short for its own length table decodes nothing.
  EXPECT_EQ(LoadImagePackA(Words({5, 6})), 0);
  for (int i = 0; i < kPackASheets; ++i) EXPECT_EQ(Images.SheetImages[i].texture, nullptr) << i;
}

TEST_F(SpritesTest, SheetTablesReadFramesAndAnimations) {
  std::vector<uint8_t> block(kFrameSheetCount * 4, 0xEE);  // skipped words
  // Sheet 0: no frames (so no frame records follow), no animations.
  Put32(block, 0);
  Put32(block, 0);
  // Sheet 1: two frames and one animation of two steps.
  for (uint32_t w : {2u, 1u, 2u, 3u, 4u, 5u, uint32_t(-6), 11u, 12u, 13u, 14u, 15u, 16u}) {
    Put32(block, w);
  }
  for (uint32_t w : {1u, 2u, 1u, uint32_t(-3), 7u, uint32_t(-1), 8u, 9u}) Put32(block, w);
  // The block ends here: the remaining sheets read as empty.
  ASSERT_TRUE(LoadSheetTables(block));
  EXPECT_EQ(FrameCount(0), 0);
  EXPECT_EQ(AnimationCount(0), 0);
  ASSERT_EQ(FrameCount(1), 2);
  EXPECT_EQ(Sheets.FrameX[1], (std::vector<int32_t>{1, 11}));
  EXPECT_EQ(Sheets.FrameDY[1], (std::vector<int32_t>{-6, 16}));
  ASSERT_EQ(AnimationCount(1), 1);
  EXPECT_EQ(Sheets.AnimFrame[1][0], (std::vector<int32_t>{1, -1, kAnimEnd, 0}));
  EXPECT_EQ(Sheets.AnimDX[1][0], (std::vector<int32_t>{-3, 8, 0, 0}));
  EXPECT_EQ(Sheets.AnimDY[1][0], (std::vector<int32_t>{7, 9, 0, 0}));
  EXPECT_EQ(AnimationStep(1, 0, 1).frame, -1);
  EXPECT_EQ(AnimationStep(1, 0, 2).frame, kAnimEnd);
  for (int s = 2; s < kFrameSheetCount; ++s) EXPECT_EQ(FrameCount(s), 0);

  // Sheets 42..55 have no animation count: sheet 42's frames follow sheet 41's directly.
  std::vector<uint8_t> late(kFrameSheetCount * 4, 0);
  for (int s = 0; s < 42; ++s) {
    Put32(late, 0);
    Put32(late, 0);
  }
  for (uint32_t w : {1u, 10u, 20u, 30u, 40u, 50u, 60u, 1u, 7u, 7u, 7u, 7u, 7u, 7u}) {
    Put32(late, w);
  }
  ASSERT_TRUE(LoadSheetTables(late));
  EXPECT_EQ(Sheets.FrameW[42], (std::vector<int32_t>{30}));
  EXPECT_EQ(Sheets.FrameX[43], (std::vector<int32_t>{7}));
}

TEST_F(SpritesTest, SheetTablesRefuseCountsLargerThanTheBlock) {
  struct Case {
    const char* name;
    std::vector<uint32_t> words;  // after the skipped words; sheet 0 always has one frame
  };
  const Case cases[] = {
      {"frames", {1, 1, 2, 3, 4, 5, 6, 0, 3, 1, 2, 3, 4, 5, 6}},
      {"huge frames", {1, 1, 2, 3, 4, 5, 6, 0, 0xFFFFFFFF}},
      {"animations", {1, 1, 2, 3, 4, 5, 6, 0x40000000}},
      {"steps", {1, 1, 2, 3, 4, 5, 6, 1, 2, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block(kFrameSheetCount * 4, 0);
    for (uint32_t w : c.words) Put32(block, w);
    EXPECT_FALSE(LoadSheetTables(block));
    const bool sheet0Kept = std::string(c.name) != "animations" && std::string(c.name) != "steps";
    EXPECT_EQ(FrameCount(0), sheet0Kept ? 1 : 0);
    EXPECT_EQ(FrameCount(1), 0);
    EXPECT_EQ(AnimationCount(0), 0);
  }
}

// Digit sheets: every digit frame is an 8 x 8 block of its own colour, so the screen shows
// which glyph set and digit was drawn where. Colour k has red 8 + 8k.
class DrawNumberTest : public SpritesTest {
 protected:
  void SetUp() override {
    SpritesTest::SetUp();
    std::vector<uint32_t> palette;
    for (uint32_t k = 0; k < 32; ++k) palette.push_back((8 + 8 * k) << 16 | 0x4080);
    Images.SheetImages[43] = DecodeSheetImage(
        test::MakeGif(Picture(80, 8, palette, [](int x, int) { return uint8_t(x / 8); })));
    Images.SheetImages[44] = DecodeSheetImage(
        test::MakeGif(Picture(160, 8, palette, [](int x, int) { return uint8_t(10 + x / 8); })));
    std::vector<std::array<int32_t, 6>> frames43(40), frames44(64);
    for (int d = 0; d < 10; ++d) {
      frames43[30 + d] = {8 * d, 0, 8, 8, 0, 0};
      frames44[7 + d] = {8 * d, 0, 8, 8, 0, 0};
      frames44[54 + d] = {8 * (10 + d), 0, 8, 8, 0, 0};
    }
    SetFrames(43, frames43);
    SetFrames(44, frames44);
  }

  // "x:set:digits" of what row y + 4 shows, e.g. "26:0:1234".
  std::string Read(int y) {
    const Screen s = Grab(*app_);
    std::string digits;
    int first = -1, set = -1;
    for (int x = 0; x < 240; ++x) {
      const Rgba p = s.At(x, y + 4);
      if (p.r == 0) continue;
      const int k = (p.r - 8) / 8;
      if (first < 0) first = x;
      if ((x - first) % 8 == 0) {
        set = k < 10 ? 0 : k < 20 ? 2 : 1;
        digits += char('0' + k % 10);
      }
    }
    return first < 0 ? "" : std::to_string(first) + ":" + std::to_string(set) + ":" + digits;
  }
};

TEST_F(DrawNumberTest, AlignmentsGlyphSetsAndCap) {
  struct Case {
    int32_t value, x, width, alignment, glyphs;
    const char* expected;
  };
  const Case cases[] = {
      {1234, 10, 48, 1, 0, "26:0:1234"},       // right-aligned in 48 pixels
      {7, 0, 24, 3, 2, "0:2:007"},             // zero-padded to width / 8 digits
      {12345678, 0, 64, 1, 1, "8:1:9999999"},  // capped
      {0, 0, 16, 1, 0, "8:0:0"},               // one digit for zero
      {42, 0, 40, 2, 0, "12:0:42"},            // centred
      {123, 10, 21, 2, 0, "9:0:123"},          // (21 - 24) / 2 truncates toward zero
      {-5, 0, 8, 0, 0, "0:0:0"},               // no digits for a sign: shown as 0
      {1234, 100, 16, 3, 1, "100:1:34"},       // width / 8 digits, even if fewer than needed
      {5, 0, 0, 3, 0, ""},                     // no room: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Paint(0xFF000000);
    DrawNumber(c.value, c.x, 20, c.width, c.alignment, c.glyphs);
    EXPECT_EQ(Read(20), c.expected);
  }
}

TEST_F(SpritesTest, PaletteSetsAccumulateAndKeepTransparency) {
  AppContext& app = test::OffscreenApp(1);
  const std::vector<uint32_t> original = {0x101010, 0x202020, 0x303030, 0x404040,
                                          0x505050, 0x606060, 0x707070, 0x808080};
  Images.SheetImages[3] = DecodeSheetImage(test::MakeGif(Picture(
      8, 1, original, [](int x, int) { return uint8_t(x); }, 1)));
  SetFrames(3, {{0, 0, 8, 1, 0, 0}});

  std::vector<uint8_t> sets;
  for (int p = 0; p < kPaletteTableSize; ++p) Put32(sets, p == 5 ? 9 : p == 7 ? 3 : 0);
  sets.insert(sets.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255});  // set 5: red, green, blue
  sets.insert(sets.end(), {9, 9, 9});                          // set 7: one grey
  SetPaletteSets(sets);

  ApplyPaletteSet(3, 5);
  ApplyPaletteSet(3, 7);  // shorter: entries 1 and 2 keep set 5's colours

  Paint(0xFFFFFFFF);
  DrawFrame(3, 0, 0, 0, false);
  const Screen s = Grab(app);
  EXPECT_EQ(s.At(0, 0), Colour(0x090909));
  EXPECT_EQ(s.At(1, 0), Colour(0xFFFFFF)) << "the transparent index stays transparent";
  EXPECT_EQ(s.At(2, 0), Colour(0x0000FF));
  for (int x = 3; x < 8; ++x) EXPECT_EQ(s.At(x, 0), Colour(original[x])) << x;

  const auto& entry = Palettes.PaletteTable[7];
  EXPECT_GE(entry[0], 8);  // the decoder may pad the palette to 256 entries
  EXPECT_EQ(uint32_t(entry[1]), 0xFF090909u);
  EXPECT_EQ(uint32_t(entry[2]), 0xFF00FF00u);
  EXPECT_EQ(uint32_t(entry[3]), 0xFFFF0000u);
  EXPECT_EQ(uint32_t(entry[4]), 0xFF404040u);
}

TEST_F(SpritesTest, PaletteSetGuards) {
  AppContext& app = test::OffscreenApp(1);
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 256; ++i) palette.push_back(i << 8 | 0x80);
  Images.SheetImages[0] = DecodeSheetImage(
      test::MakeGif(Picture(256, 1, palette, [](int x, int) { return uint8_t(x); })));
  SetFrames(0, {{0, 0, 240, 1, 0, 0}, {240, 0, 16, 1, 0, 0}});

  // Set 0 claims 300 colours but the block holds 200 of them; set 1 starts far past the end.
  std::vector<uint8_t> sets;
  for (int p = 0; p < kPaletteTableSize; ++p) Put32(sets, p == 0 ? 900 : p == 1 ? 0xFFFFFFFF : 30);
  for (int i = 0; i < 200; ++i) sets.insert(sets.end(), {uint8_t(i), 0xAA, 0x55});
  SetPaletteSets(sets);

  // Numbers from outside the tables change nothing.
  for (int set : {-1, kPaletteTableSize, 1000}) ApplyPaletteSet(0, set);
  for (int sheet : {-1, kSheetImageCount, 9}) ApplyPaletteSet(sheet, 0);  // 9 is an empty slot
  Paint(0xFF000000);
  DrawFrame(0, 0, 0, 0, false);
  EXPECT_EQ(Grab(app).At(7, 0), Colour(0x000780));

  ApplyPaletteSet(0, 0);
  Paint(0xFF000000);
  DrawFrame(0, 0, 0, 0, false);
  DrawFrame(0, 1, 0, 1, false);
  Screen s = Grab(app);
  EXPECT_EQ(s.At(7, 0), Colour(0x07AA55));
  EXPECT_EQ(s.At(199, 0), Colour(0xC7AA55));
  EXPECT_EQ(s.At(200, 0), Colour(0x000000)) << "colours past the block read as zero";
  EXPECT_EQ(s.At(254 - 240, 1), Colour(0x000000));
  EXPECT_EQ(s.At(255 - 240, 1), Colour(0x00FF80)) << "index 255 is beyond the table";

  // A set that starts past the end of the block recolours with zeros, never reads past it.
  ApplyPaletteSet(0, 2);
  Paint(0xFFFFFFFF);
  DrawFrame(0, 0, 0, 0, false);
  s = Grab(app);
  EXPECT_EQ(s.At(0, 0), Colour(0x000000));
  EXPECT_EQ(s.At(9, 0), Colour(0x000000));
  EXPECT_EQ(s.At(10, 0), Colour(0x0AAA55)) << "set 2 has ten colours";
}

TEST_F(SpritesTest, MirroredFramesKeepTheirOffsets) {
  AppContext& app = test::OffscreenApp(2);
  Images.SheetImages[0] = DecodeSheetImage(test::MakeGif(
      Picture(4, 2, {0xFF0000, 0x00FF00}, [](int x, int) { return uint8_t(x == 0 ? 0 : 1); })));
  SetFrames(0, {{0, 0, 4, 2, 3, 1}});

  ScreenGraphics.colour() = 0xFF000000;
  ScreenGraphics.FillRect(0, 0, 240, 240);
  ScreenGraphics.flipMode() = 1;
  DrawFrame(0, 0, 10, 10, false);
  Screen s = Grab(app);
  // Destination (13, 11) to (17, 13) logical, (26, 22) to (34, 26) in the texture; the red
  // column is now on the right and nothing moved left by the offset.
  EXPECT_EQ(s.At(26, 22), Colour(0x00FF00));
  EXPECT_EQ(s.At(31, 25), Colour(0x00FF00));
  EXPECT_EQ(s.At(32, 22), Colour(0xFF0000));
  EXPECT_EQ(s.At(33, 25), Colour(0xFF0000));
  EXPECT_EQ(s.At(25, 22), Colour(0x000000));
  EXPECT_EQ(s.At(34, 22), Colour(0x000000));

  ScreenGraphics.flipMode() = 0;
  ScreenGraphics.colour() = 0xFF000000;
  ScreenGraphics.FillRect(0, 0, 240, 240);
  DrawFrame(0, 0, 10, 10, false);
  s = Grab(app);
  EXPECT_EQ(s.At(26, 22), Colour(0xFF0000));
  EXPECT_EQ(s.At(33, 25), Colour(0x00FF00));

  // To canvas 0, at scale 1 and with the canvas's own flip mode.
  CanvasGraphics[0].colour() = 0xFF000000;
  CanvasGraphics[0].FillRect(0, 0, 240, 240);
  CanvasGraphics[0].flipMode() = 1;
  DrawFrame(0, 0, 0, 0, true);
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  s = Grab(app);
  EXPECT_EQ(s.At(2 * 3, 2 * 1), Colour(0x00FF00));
  EXPECT_EQ(s.At(2 * 6, 2 * 1), Colour(0xFF0000));
  EXPECT_EQ(s.At(2 * 7, 2 * 1), Colour(0x000000));
}

TEST_F(SpritesTest, NumbersOutsideTheTablesDrawNothing) {
  AppContext& app = test::OffscreenApp(1);
  const auto gif =
      test::MakeGif(Picture(4, 4, {0xFFFFFF, 0xFF00FF}, [](int, int) { return uint8_t(0); }));
  Images.SheetImages[0] = DecodeSheetImage(gif);
  Images.SheetImages[56] = DecodeSheetImage(gif);
  SetFrames(0, {{0, 0, 4, 4, 0, 0}});
  // Sheet 2 has frames but an empty image slot.
  SetFrames(2, {{0, 0, 4, 4, 0, 0}});
  // Tables that disagree in length are cut to the shortest.
  SetFrames(3, {{0, 0, 4, 4, 0, 0}, {0, 0, 4, 4, 0, 0}});
  Images.SheetImages[3] = DecodeSheetImage(gif);
  Sheets.FrameDY[3].pop_back();

  Paint(0xFF000000);
  const std::pair<int32_t, int32_t> calls[] = {{0, 1},  {0, -1}, {-1, 0}, {56, 0},
                                               {57, 0}, {2, 0},  {3, 1},  {INT32_MAX, 0}};
  for (auto [sheet, frame] : calls) DrawFrame(sheet, frame, 0, 0, false);
  DrawNumber(5, 0, 0, 8, 1, 0);  // sheet 43 has no frames
  const Screen s = Grab(app);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(s.At(x, y), Colour(0)) << x << "," << y;
  }

  EXPECT_EQ(AnimationStep(42, 0, 0).frame, kAnimEnd);  // sheets past 41 have no animations
  EXPECT_EQ(AnimationStep(0, 0, 0).frame, kAnimEnd);
  EXPECT_EQ(AnimationStep(-1, 0, 0).frame, kAnimEnd);
  Sheets.AnimFrame[0] = {{4, kAnimEnd, 0}};
  Sheets.AnimDX[0] = {{1, 0, 0}};
  Sheets.AnimDY[0] = {{2, 0, 0}};
  EXPECT_EQ(AnimationStep(0, 0, 0).dy, 2);
  EXPECT_EQ(AnimationStep(0, 0, 3).frame, kAnimEnd);
  EXPECT_EQ(AnimationStep(0, 1, 0).frame, kAnimEnd);
}

TEST_F(SpritesTest, ImageFilesLoadOrStayEmpty) {
  const auto dir = test::TempDir();
  const auto previous = DataDir();
  std::filesystem::create_directories(dir / "Vyr");
  const auto gif = test::MakeGif(Picture(6, 3, {0x00FF00}, [](int, int) { return uint8_t(0); }));
  test::WriteFile(dir / "Vyr" / "0.gif", std::string(gif.begin(), gif.end()));
  test::WriteFile(dir / "Vyr" / "bad.gif", "not an image");
  SetDataDir(dir);
  LoadTitleImage();
  EXPECT_NE(Images.TitleImage.texture, nullptr);
  EXPECT_EQ(Images.TitleImage.width, 6);
  EXPECT_EQ(Images.TitleImage.height, 3);
  EXPECT_EQ(LoadImageFile(dir / "Vyr" / "bad.gif").texture, nullptr);
  EXPECT_EQ(LoadImageFile(dir / "Vyr" / "missing.gif").texture, nullptr);
  LoadUiImages();  // none present
  for (const Image& image : Images.UiImages) EXPECT_EQ(image.texture, nullptr);
  SetDataDir(previous);
}

}  // namespace
}  // namespace vyr
