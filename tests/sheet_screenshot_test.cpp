// A screenshot of sprite frames from sheets that the content builder made: the packs, the
// sheet tables and a palette set go through vyr-pack, the scratchpad reader and the sprite
// loaders, and frames drawn at known places at scale 2 must give exactly the expected picture.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "resources/scratchpad.h"
#include "runtime/graphics.h"
#include "runtime/sprites.h"
#include "test_support.h"

namespace vyr {
namespace {

// Builds a small data set from the JSON texts below with the external builder, loads the result
// through the program's own readers, and compares the rendered screen pixel by pixel with a
// picture painted by hand. The three texts depend on each other: the manifest names the files the
// test writes, and its segment numbers are the indices later read from the store. The loaders fill
// shared global state, so tables, packs and palettes are all in place before the first draw.
constexpr const char* kSheets = R"({"sheets": {
  "0": {"image": {"width": 16, "height": 8, "background": "#ff0000",
                  "palette": ["#ff0000", "#00ff00", "#0000ff", "#ffff00"],
                  "shapes": [{"fill": [0, 0, 4, 4], "color": "#00ff00"},
                             {"fill": [8, 0, 8, 8], "color": "#0000ff"},
                             {"fill": [12, 4, 4, 4], "color": "#ffff00"},
                             {"fill": [10, 2, 2, 2], "color": "transparent"}]},
        "frames": [[0, 0, 8, 8], [8, 0, 8, 8, 2, -1]],
        "animations": [[0, [1, 3, 4]]]},
  "50": {"image": {"width": 4, "height": 4, "background": "#112233",
                   "palette": ["#112233", "#445566"],
                   "shapes": [{"fill": [2, 0, 2, 4], "color": "#445566"}]},
         "frames": [[0, 0, 4, 4]]}
}})";

// Set 90 holds a single colour, so applying it to sheet 50 changes index 0 from #112233 to #abcdef
// and leaves index 1 at #445566.
constexpr const char* kPalettes = R"({"sets": {"90": ["#abcdef"]}})";

constexpr const char* kManifest = R"({"segments": {
  "0": {"sheet_tables": "sheets.json"},
  "1": {"sheet_images": {"sheets": "sheets.json", "pack": "A"}},
  "2": {"sheet_images": {"sheets": "sheets.json", "pack": "B"}},
  "4": {"palettes": "palettes.json"}
}})";

using Picture = std::array<std::array<uint32_t, 240>, 240>;  // [y][x], 0xRRGGBB

// Works in unscaled screen coordinates, and later calls overwrite earlier ones, so call order must
// follow layering. There is no clipping: the rectangle must lie inside 240 by 240.
void Paint(Picture& p, int x, int y, int w, int h, uint32_t rgb) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) p[size_t(j)][size_t(i)] = rgb;
  }
}

TEST(SheetScreenshot, BuilderMadeFramesDrawWhereExpected) {
  const auto dir = test::TempDir();
  std::filesystem::create_directories(dir / "src");
  test::WriteFile(dir / "src" / "sheets.json", kSheets);
  test::WriteFile(dir / "src" / "palettes.json", kPalettes);
  test::WriteFile(dir / "src" / "pack.json", kManifest);
  const std::string command = std::string("'") + VYR_TOOLS_DIR + "/vyr-pack/vyr-pack' build '" +
                              (dir / "src").string() + "' --out '" + (dir / "out").string() +
                              "' --quiet 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  ResetScratchpadStore();
  auto error = ReadScratchpadFile(dir / "out" / "Vyr.sp", Store.Scratchpad);
  ASSERT_FALSE(error) << error->logLine;
  LoadHeader();
  error = TryLoadDataSegments();
  ASSERT_FALSE(error) << error->logLine;

  AppContext& app = test::OffscreenApp(2);
  Images.Reset();
  ASSERT_TRUE(LoadSheetTables(Store.DataSegments[0]));
  EXPECT_EQ(LoadImagePackA(Store.DataSegments[1]), kPackASheets);
  EXPECT_EQ(LoadImagePackB(Store.DataSegments[2]), kPackBSheets);
  SetPaletteSets(Store.DataSegments[4]);
  ApplyPaletteSet(50, 90);

  // Sheet 0's only animation has one entry, [1, 3, 4]: step 1 yields frame 1 moved by (3, 4), and
  // step 2 is already past the end.
  const AnimStep step = AnimationStep(0, 0, 1);
  EXPECT_EQ(step.frame, 1);
  EXPECT_EQ(step.dx, 3);
  EXPECT_EQ(step.dy, 4);
  EXPECT_EQ(AnimationStep(0, 0, 2).frame, kAnimEnd);

  ScreenGraphics.flipMode() = 0;
  DrawFrame(0, 0, 10, 20, false);
  // Frame 1 carries its own offset (2, -1), so drawing at (30, 20) puts its top left corner at
  // (32, 19).
  DrawFrame(0, 1, 30, 20, false);
  DrawFrame(50, 0, 60, 20, false);
  DrawFrame(0, step.frame, 100 + step.dx, 100 + step.dy, false);

  Picture expected{};
  Paint(expected, 10, 20, 8, 8, 0xFF0000);
  Paint(expected, 10, 20, 4, 4, 0x00FF00);
  // Both draws of frame 1 share this loop: y is 19 or 103, and x follows as 32 or 105.
  for (int y : {20 - 1, 100 + 4 - 1}) {
    const int x = y == 19 ? 30 + 2 : 100 + 3 + 2;
    Paint(expected, x, y, 8, 8, 0x0000FF);
    Paint(expected, x + 4, y + 4, 4, 4, 0xFFFF00);
    Paint(expected, x + 2, y + 2, 2, 2, 0x000000);  // transparent: the black screen shows
  }
  Paint(expected, 60, 20, 2, 4, 0xABCDEF);  // palette set 90 recoloured index 0
  Paint(expected, 62, 20, 2, 4, 0x445566);

  int32_t w = 0, h = 0;
  const auto px = test::ScreenPixels(app, w, h);
  ASSERT_EQ(w, 480);
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      // At scale 2 each expected pixel covers a 2 by 2 block, so texture pixels (64, 38) to (65,
      // 39) all compare with (32, 19).
      const uint32_t want = expected[size_t(y / 2)][size_t(x / 2)];
      // The increment runs for every mismatch, so the total stays exact while only the first five
      // are printed.
      if (got != want && wrong++ < 5) {
        ADD_FAILURE() << "texture pixel (" << x << ", " << y << "): " << std::hex << got
                      << " instead of " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  ResetScratchpadStore();
}

}  // namespace
}  // namespace vyr
