// Drawing the field: the map pre-drawn into canvases 2..10 and scrolled under the player, the
// object layers, the player's figure with the warp beam, the HUD, and the field's transitions.
#include <fmt/format.h>

#include <algorithm>

#include "world/field.h"
#include "world/field_parts.h"
#include "resources/game_state.h"
#include "scripts/scripts.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/log.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {

namespace {

// Paints the field in two stages. When an area loads, PreDrawArea renders its ground once into
// canvases; after that DrawFieldScene copies the visible canvases to the screen and lays the
// objects, the player, the script figures and the HUD over them. Objects are looked up in
// Area.Cells on every draw, so a changed cell shows without redrawing a canvas. The player's
// figure stays near the middle while everything else shifts by the player's position, and the
// script's shake offset moves all but the HUD sideways.
constexpr int32_t kPlayerSheet = 41;
constexpr int32_t kTileSheet = 45;
constexpr int32_t kObjectSheet = 46;
// Tile sheet frames after the floors (2c and 2c + 1 for tile set c): the conveyors by
// direction, then the two looks of exits.
constexpr int32_t kConveyorFrame = 32;
constexpr int32_t kExitFrame = 36;
constexpr int32_t kExitAltFrame = 37;
// Object sheet frames: the wall block, then the objects' pictures.
constexpr int32_t kWallFrame = 0;
constexpr int32_t kPickUpFrame = 1;      // two frames, bobbing
constexpr int32_t kDoorFrame = 3;        // + state - 1
constexpr int32_t kEventPointFrame = 5;  // two frames, pulsing
constexpr int32_t kStepOnFrame = 7;
constexpr int32_t kFirstMapCanvas = 2;
// 8 cells of 30 pixels make 240, the spacing at which DrawMap lays the canvases side by side.
constexpr int32_t kCanvasCells = 8;  // a canvas holds 8 x 8 cells
constexpr int32_t kFigureX = 110, kFigureY = 103;
// Screen position of map pixel (0, 0) when the player stands at map pixel (0, 0).
constexpr int32_t kScreenX = 120, kScreenY = 124;

bool FrameExists(int32_t sheet, int32_t frame) {
  // The sheet and frame ranges are tested first because they guard the array lookups that follow.
  return sheet >= 0 && sheet < kFrameSheetCount && frame >= 0 &&
         size_t(frame) < Sheets.FrameW[size_t(sheet)].size() &&
         Images.SheetImages[size_t(sheet)].texture != nullptr;
}

// A sheet frame drawn into one of the canvases at (x, y) plus the frame's offset.
void DrawFrameOnCanvas(int32_t canvas, int32_t sheet, int32_t frame, int32_t x, int32_t y) {
  // A missing frame is skipped, which leaves the backdrop showing in that cell.
  if (!FrameExists(sheet, frame)) return;
  const size_t s = size_t(sheet), f = size_t(frame);
  CanvasGraphics[size_t(canvas)].DrawImageRegion(
      Images.SheetImages[s], x + Sheets.FrameDX[s][f], y + Sheets.FrameDY[s][f],
      Sheets.FrameX[s][f], Sheets.FrameY[s][f], Sheets.FrameW[s][f], Sheets.FrameH[s][f]);
}

// The colour stays set on the screen afterwards, so DrawHud sets its own again before each string.
void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

void DrawObjects() {
  int32_t ox = 0, oy = 0;
  FieldMapOrigin(ox, oy);
  const int32_t bob = (Frame.FrameCounter / 4) % 2;
  const int32_t area = Player.CurrentArea;
  for (int32_t k = 0; k < kMapCells; ++k) {
    const int32_t code = Area.Cells[size_t(k)];
    // Codes below 32 are ground, which the canvases already show.
    if (code < kCellPickUp) continue;
    // With the player at map x 75, the middle of column 2, that column's cells start at 60 + 120 -
    // 75 = 105 and so centre on screen x 120.
    const int32_t x = (k % kMapColumns) * kCellSize + kScreenX + ox;
    const int32_t y = (k / kMapColumns) * kCellSize + kScreenY + oy;
    if (x < -kCellSize || x > 240 || y < -kCellSize || y > 240) continue;
    int32_t frame = -1;
    if (code & kCellEventPoint) {
      const bool stepOn = Area.EventPoints[size_t(code & 3)].Trigger == kStepOnTrigger;
      frame = stepOn ? kStepOnFrame : kEventPointFrame + bob;
    } else if (code & kCellDoor) {
      const int32_t state = World.DoorStates[size_t(area)][size_t(code & 1)];
      // State 1 gives frame 3, states 2 and up frame 4.
      frame = kDoorFrame + (state >= 2 ? 1 : 0);
    } else if (code & kCellPickUp) {
      frame = kPickUpFrame + bob;
    }
    if (frame >= 0) DrawFrame(kObjectSheet, frame, x, y, false);
  }
}

// Unlike the cells, figures get no kScreenX or kScreenY added: their X and Y are the screen
// position they would have with the player at map pixel (0, 0).
void DrawFieldFigures() {
  int32_t ox = 0, oy = 0;
  FieldMapOrigin(ox, oy);
  for (const FieldFigure& figure : ScriptMachine.FieldFigures)
    if (figure.Sprite >= 0)
      DrawFrame(kObjectSheet, figure.Sprite, figure.X + ox, figure.Y + oy, false);
}

// The player's figure, turned to face down and wrapped in a narrowing beam while a warp runs.
void DrawPlayer() {
  const int32_t warp = ScriptRequests.WarpDirection != 0 ? ScriptRequests.WarpCounter : 0;
  const int32_t facing = warp > 0 ? 3 : std::clamp(Player.Facing, 0, 3);
  // The remainder keeps the phase within 0..8, where 0 is standing.
  const AnimStep step = AnimationStep(kPlayerSheet, facing, Field.WalkPhase % 9);
  const int32_t x = kFigureX + ShakeOffset() + step.dx, y = kFigureY + step.dy;
  if (step.frame >= 0) {
    ScreenGraphics.flipMode() = facing == 2 ? 1 : 0;
    DrawFrame(kPlayerSheet, step.frame, x, y, false);
    // The flip mode belongs to the screen, not to one call; left on, it would mirror later
    // drawings too.
    ScreenGraphics.flipMode() = 0;
  }
  // As the counter climbs from 3 to 7 the grey beam shrinks from 36 to 16 pixels and its white
  // core from 26 to 6. The arriving half counts down, so there the beam widens again.
  if (warp >= 3) {
    const int32_t centre = kScreenX + ShakeOffset();
    const int32_t grey = std::max(4, 36 - 5 * (warp - 3));
    const int32_t white = std::max(2, grey - 10);
    Fill(0xFFB0B0B0, centre - grey / 2, 0, grey, kScreenY + 12);
    Fill(0xFFFFFFFF, centre - white / 2, 0, white, kScreenY + 12);
  }
}

void DrawHud() {
  // Multiplying avoids the rounding of a division: 24 of 100 HP counts as low, 25 does not.
  const bool low = Player.HP * 4 < Player.MaxHP;
  Fill(0xFFFFFFFF, 1, 4, 38, 15);
  // Colours are 0xAABBGGRR, so the low-HP box is red and the usual one dark blue.
  Fill(low ? 0xFF2828C8 : 0xFF532B1D, 2, 5, 36, 13);
  DrawNumber(Player.HP, 4, 7, 32, 0, 2);
  const std::string name = AreaName(Player.CurrentArea);
  if (name.empty()) return;
  // Centres the name between x 71 and 238: a name 100 pixels wide starts at 71 + 67 / 2 = 104.
  const int32_t x = 71 + (238 - 71 - TextWidth(name)) / 2;
  // The black copy, one pixel right and down, must come first or it would cover the white text.
  ScreenGraphics.colour() = kBlack;
  DrawStringTop(name, x + 1, 19);
  ScreenGraphics.colour() = kWhite;
  DrawStringTop(name, x, 18);
}

}  // namespace

int32_t ShakeOffset() {
  return ScriptMachine.ShakeOffset;
}

// Takes the looks rather than Area.Cells, where some codes have already been replaced by the ones
// they act as. Area.Backdrop and Area.TileSet must be set before the call.
void PreDrawArea(const std::array<int32_t, kMapCells>& looks) {
  for (int32_t canvas = kFirstMapCanvas; canvas < kCanvasCount; ++canvas) {
    Graphics& g = CanvasGraphics[size_t(canvas)];
    // The fill wipes the previous area and is also what a plain wall, code 0, looks like, as no
    // frame is drawn for it.
    g.colour() = Area.Backdrop;
    g.FillRect(0, 0, 240, 240);
  }
  for (int32_t row = 0; row < kMapRows; ++row) {
    for (int32_t column = 0; column < kMapColumns; ++column) {
      const int32_t look = looks[size_t(row * kMapColumns + column)];
      // Row 9, column 17 falls in canvas 2 + 3 * 1 + 2 = 7, at (30, 30) within it.
      const int32_t canvas = kFirstMapCanvas + 3 * (row / kCanvasCells) + column / kCanvasCells;
      const int32_t x = (column % kCanvasCells) * kCellSize;
      const int32_t y = (row % kCanvasCells) * kCellSize;
      if (look == kCellFloor || look == kCellFloorAlt)
        DrawFrameOnCanvas(canvas, kTileSheet, 2 * Area.TileSet + look - 1, x, y);
      else if (look >= 3 && look <= 6)
        DrawFrameOnCanvas(canvas, kTileSheet, kConveyorFrame + look - 3, x, y);
      else if (look >= 7 && look <= 10)
        DrawFrameOnCanvas(canvas, kTileSheet, kExitFrame, x, y);
      else if (look >= 12 && look <= 15)
        DrawFrameOnCanvas(canvas, kTileSheet, kExitAltFrame, x, y);
      else if (look == 11)
        DrawFrameOnCanvas(canvas, kObjectSheet, kWallFrame, x, y);
    }
  }
}

void DrawMap(int32_t x, int32_t y) {
  // Covers the last frame's picture where the screen reaches past the map's edge.
  Fill(Area.Backdrop, 0, 0, 240, 240);
  const int32_t shake = ShakeOffset();
  for (int32_t canvas = kFirstMapCanvas; canvas < kCanvasCount; ++canvas) {
    const int32_t j = canvas - kFirstMapCanvas;
    const int32_t left = (j % 3) * 240 - x + kScreenX + shake;
    const int32_t top = (j / 3) * 240 - y + kScreenY;
    const Image& image = Canvases[size_t(canvas)];
    if (left >= 240 || top >= 240 || left + int32_t(image.width) <= 0 ||
        top + int32_t(image.height) <= 0)
      continue;
    ScreenGraphics.DrawImage(image, left, top);
  }
}

void DrawMapLayer(int32_t layer) {
  if (layer == 0)
    DrawObjects();
  else
    DrawFieldFigures();
}

// Later calls paint over earlier ones, so the order decides what hides what.
void DrawFieldScene() {
  DrawMap(Player.PlayerX, Player.PlayerY);
  DrawMapLayer(0);
  DrawPlayer();
  DrawMapLayer(1);
  DrawHud();
}

void DrawBattleWipe(int32_t step) {
  // Even bands grow from the left and odd ones from the right. At step 3 each is 105 pixels long;
  // from step 7, at 245, they cover the whole width.
  const int32_t reach = std::clamp(step, 0, 8) * 35;
  for (int32_t band = 0; band < 12; ++band) {
    const int32_t y = band * 20;
    Fill(kBlack, band % 2 == 0 ? 0 : 240 - reach, y, reach, 20);
  }
}

}  // namespace vyr
