// The message window's reveal, marks and portrait codes, on hand-made message lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/reset_state.h"
#include "scripts/message_window.h"
#include "resources/scene_state.h"
#include "resources/messages.h"
#include "runtime/graphics.h"
#include "runtime/paths.h"
#include "runtime/sprites.h"
#include "runtime/text.h"
#include "test_support.h"

namespace vyr {
namespace {

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  static void SetLines(std::vector<uint8_t> a, std::vector<uint8_t> b, std::vector<uint8_t> c) {
    Messages.MessageLines = {std::move(a), std::move(b), std::move(c)};
    Messages.RevealCount = 0;
  }
  static std::vector<uint8_t> Ascii(size_t n) { return std::vector<uint8_t>(n, 'x'); }
};

// Rows holding dark ink inside the window's white box, for text drawn at scale 1.
std::vector<int> InkRows(AppContext& app) {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> px = test::ScreenPixels(app, w, h);
  std::vector<int> rows;
  for (int y = 162; y < 238; ++y)
    for (int x = 50; x < 236; ++x) {
      const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
        rows.push_back(y);
        break;
      }
    }
  return rows;
}

TEST_F(MessageWindowTest, LinesSitInTheirRowsOfTheWindow) {
  AppContext& app = test::OffscreenApp(1);
  SetAssetsDir(std::filesystem::path(VYR_SOURCE_DIR) / "assets");
  OpenSharedFont(1);
  ASSERT_NE(SharedFont.font(), nullptr);
  GraphicsState state = *ScreenGraphics.state();
  state.font = &SharedFont;
  ScreenGraphics.Init(state);
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    std::array<std::vector<uint8_t>, 3> lines;
    lines[size_t(line)] = {'H', 'g', 'l', 'W'};
    SetLines(lines[0], lines[1], lines[2]);
    DrawMessageFrame();
    DrawMessage(1);
    std::vector<int> rows = InkRows(app);
    ASSERT_FALSE(rows.empty());
    // Each line is placed by its top at 191 + 15 * line (its descenders reach into the next
    // band, as the line height exceeds the 15-pixel step) and stays inside the window.
    EXPECT_GE(rows.front(), 191 + 15 * line);
    EXPECT_LE(rows.back(), 191 + 15 * line + 16);
    EXPECT_LT(rows.back(), 238);
    // Nothing revealed: the window stays empty.
    DrawMessageFrame();
    DrawMessage(0);
    EXPECT_TRUE(InkRows(app).empty());
  }
}

TEST_F(MessageWindowTest, RevealNeverSplitsATwoByteCharacter) {
  // "AB" + hiragana A + "C", then two hiragana (0x82 lead bytes), then an empty line.
  SetLines({'A', 'B', 0x82, 0xA0, 'C'}, {0x82, 0xA2, 0x82, 0xA4}, {});
  struct Step {
    std::array<int32_t, 3> shown;
    bool complete;
  };
  const std::vector<Step> steps = {
      {{0, 0, 0}, false},  // count 0
      {{2, 0, 0}, false},  // count 3: the pair's lead byte alone is held back
      {{5, 0, 0}, false},  // count 6: one byte into line 2, a lead byte: nothing
      {{5, 4, 0}, true},   // count 9
  };
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(DrawMessage(0), steps[k].complete);
    EXPECT_EQ(MessageWindow.ShownBytes, steps[k].shown);
  }
  EXPECT_EQ(Messages.RevealCount, 9);  // no growth once complete
  EXPECT_TRUE(DrawMessage(0));
  EXPECT_EQ(Messages.RevealCount, 9);
  // E0..EF leads count too, and a line cut at a zero byte (an insertion mark's end).
  SetLines({'a', 0xE0, 0x40, 0, 0}, {}, {});
  Messages.RevealCount = 2;
  EXPECT_FALSE(DrawMessage(0));
  EXPECT_EQ(MessageWindow.ShownBytes[0], 1);
  EXPECT_TRUE(DrawMessage(0));
  EXPECT_EQ(MessageWindow.ShownBytes[0], 3);
}

TEST_F(MessageWindowTest, AFullMessageTypesInThirtyFrames) {
  SetLines(Ascii(30), Ascii(30), Ascii(30));
  int frames = 0;
  while (!DrawMessage(0) && frames < 100) ++frames;
  EXPECT_EQ(frames, 30);
  // A while typing: everything on the next draw.
  SetLines(Ascii(30), Ascii(30), Ascii(30));
  EXPECT_FALSE(DrawMessage(0));
  RevealWholeMessage();
  EXPECT_TRUE(DrawMessage(0));
  EXPECT_EQ(MessageWindow.ShownBytes, (std::array<int32_t, 3>{30, 30, 30}));
}

TEST_F(MessageWindowTest, StylesAndMarks) {
  SetLines(Ascii(10), Ascii(20), Ascii(30));
  // Style 1: whole at once, no marks.
  EXPECT_TRUE(DrawMessage(1));
  EXPECT_EQ(MessageWindow.ShownBytes, (std::array<int32_t, 3>{10, 20, 30}));
  EXPECT_FALSE(MessageWindow.ArrowShown || MessageWindow.CursorShown);
  // Style 2: the first two lines only, no marks.
  EXPECT_TRUE(DrawMessage(2));
  EXPECT_EQ(MessageWindow.ShownBytes, (std::array<int32_t, 3>{10, 20, 0}));
  EXPECT_FALSE(MessageWindow.ArrowShown || MessageWindow.CursorShown);
  EXPECT_EQ(Messages.RevealCount, 0);  // neither advances the reveal
  // Style 0 complete: the arrow without a choice, the cursor with one, never both.
  RevealWholeMessage();
  EXPECT_TRUE(DrawMessage(0));
  EXPECT_TRUE(MessageWindow.ArrowShown);
  EXPECT_FALSE(MessageWindow.CursorShown);
  for (int32_t choice : {1, 2}) {
    Scene.ChoiceMode = choice;
    EXPECT_TRUE(DrawMessage(0));
    EXPECT_TRUE(MessageWindow.CursorShown);
    EXPECT_FALSE(MessageWindow.ArrowShown);
  }
  // The caller may hold back either mark.
  EXPECT_TRUE(DrawMessageMarks(false, true));
  EXPECT_FALSE(MessageWindow.CursorShown || MessageWindow.ArrowShown);
  Scene.ChoiceMode = 0;
  EXPECT_TRUE(DrawMessageMarks(true, false));
  EXPECT_FALSE(MessageWindow.CursorShown || MessageWindow.ArrowShown);
  // Still typing: no marks.
  Messages.RevealCount = 0;
  EXPECT_FALSE(DrawMessage(0));
  EXPECT_FALSE(MessageWindow.CursorShown || MessageWindow.ArrowShown);
}

TEST_F(MessageWindowTest, PortraitCodesSelectASet) {
  struct Case {
    int32_t code;
    bool drawn;
    int32_t set, portrait;
  };
  for (const Case& c : std::vector<Case>{{0, true, 0, 0},
                                         {19, true, 0, 19},
                                         {20, true, 1, 0},
                                         {99, true, 1, 79},
                                         {125, true, 2, 5},
                                         {31, false, 0, 0},
                                         {131, false, 0, 0},
                                         {231, false, 0, 0},
                                         {105, false, 0, 0},
                                         {-1, false, 0, 0}}) {
    SCOPED_TRACE(c.code);
    int32_t set = 0, portrait = 0;
    EXPECT_EQ(PortraitOf(c.code, set, portrait), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(set, c.set);
      EXPECT_EQ(portrait, c.portrait);
    }
  }
  // With no portrait sheets loaded, a valid code still draws nothing.
  Sheets.Reset();
  DrawPortrait(5);
  EXPECT_EQ(MessageWindow.Portrait, -1);
}

TEST_F(MessageWindowTest, PortraitBoxIsTheWhiteFrameAlone) {
  AppContext& app = test::OffscreenApp(1);
  Sheets.Reset();
  // One portrait frame in the first and the cyber set; no images, so only the box shows.
  for (int sheet : {kPortraitSheets[0], kPortraitSheets[2]}) {
    for (auto* t : {&Sheets.FrameX, &Sheets.FrameY, &Sheets.FrameW, &Sheets.FrameH, &Sheets.FrameDX,
                    &Sheets.FrameDY}) {
      (*t)[size_t(sheet)] = {0};
    }
    Sheets.FrameW[size_t(sheet)] = {40};
    Sheets.FrameH[size_t(sheet)] = {46};
  }
  const struct {
    int32_t code;
    std::array<uint8_t, 3> frame;
  } cases[] = {{0, {255, 255, 255}}, {120, {255, 255, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ScreenGraphics.colour() = 0xFF808080;
    ScreenGraphics.FillRect(0, 0, 240, 240);
    DrawPortrait(c.code);
    EXPECT_EQ(MessageWindow.Portrait, c.code);
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> px = test::ScreenPixels(app, w, h);
    auto at = [&](int x, int y) {
      const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      return std::array<uint8_t, 3>{p[0], p[1], p[2]};
    };
    // The frame from (7, 176), and nothing drawn around it.
    EXPECT_EQ(at(7, 176), c.frame);
    EXPECT_EQ(at(46, 221), c.frame);
    for (auto [x, y] : {std::pair{6, 175}, {47, 222}, {6, 200}, {30, 175}}) {
      EXPECT_EQ(at(x, y), (std::array<uint8_t, 3>{128, 128, 128})) << x << "," << y;
    }
  }
  Sheets.Reset();
}

}  // namespace
}  // namespace vyr
