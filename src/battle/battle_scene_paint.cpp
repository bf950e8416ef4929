// Painting helpers of the battle scene and the chip selection.
#include "battle/battle_scene_paint.h"

#include <algorithm>
#include <array>

#include "battle/battle_paint.h"
#include "runtime/colours.h"
#include "runtime/graphics.h"
#include "runtime/sprites.h"

namespace vyr {

// Opens from 4 pixels, overshoots to 18 and settles at 16. EndingBanner passes its negative
// countdown plus 20, so -20 picks the first entry; steps outside the table use its nearest end.
int32_t BannerHeight(int32_t step) {
  static constexpr std::array<int32_t, 16> kHeights = {4,  9,  16, 18, 17, 16, 16, 16,
                                                       16, 16, 16, 16, 16, 16, 16, 16};
  return kHeights[size_t(std::clamp(step, 0, 15))];
}

int32_t DeletionBannerHeight(int32_t step) {
  // The deletion text overshoots once and is back at 16 on its fifth frame.
  static constexpr std::array<int32_t, 16> kHeights = {4,  9,  16, 18, 16, 16, 16, 16,
                                                       16, 16, 16, 16, 16, 16, 16, 16};
  return kHeights[size_t(std::clamp(step, 0, 15))];
}

// Returns -1 for a class without a plate, so callers must be ready for a negative frame.
int32_t ClassPlateFrame(int32_t chipClass) {
  // Frame 124 is the program advance's title, so the attack-plus plates come after it.
  static constexpr std::array<int32_t, 6> kPlates = {120, 121, 122, 123, 125, 126};
  if (chipClass < 0 || chipClass >= int32_t(kPlates.size())) return -1;
  return kPlates[size_t(chipClass)];
}

void DrawFrameStrip(int32_t sheet, int32_t frame, int32_t x, int32_t y, int32_t height) {
  // The sheet is tested first because the frame test indexes FrameW with it.
  if (sheet < 0 || sheet >= kFrameSheetCount || frame < 0 ||
      frame >= int32_t(Sheets.FrameW[size_t(sheet)].size())) {
    DrawFrame(sheet, frame, x, y, false);  // logs the bad number once
    return;
  }
  const size_t f = size_t(frame), s = size_t(sheet);
  const int32_t fh = Sheets.FrameH[s][f];
  // Limiting the strip to the frame's own height keeps the copy from reading neighbouring frames
  // of the sheet.
  const int32_t h = std::clamp(height, 0, fh);
  if (h <= 0) return;
  // Cuts equally from top and bottom, so the picture opens from its middle. A 16-pixel frame at
  // height 4 skips 6 source rows and is drawn 6 pixels lower.
  const int32_t sy = Sheets.FrameY[s][f] + (fh - h) / 2;
  ScreenGraphics.DrawImageRegion(Images.SheetImages[s], x + Sheets.FrameDX[s][f],
                                 y + (16 - h) / 2 + Sheets.FrameDY[s][f], Sheets.FrameX[s][f], sy,
                                 Sheets.FrameW[s][f], h);
}

// Pass 0 leaves the navi's and viruses' animation steps where they are, so the actors stand still
// behind a banner or wipe.
void PaintBattleBackdrop() {
  RefreshPanelImage();
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  PaintField(0);
}

// Call it after the field, so that anything drawn outside rows 40 to 199 is covered.
void FillBattleBands() {
  ScreenGraphics.colour() = kBlack;
  ScreenGraphics.FillRect(0, 0, 240, 40);
  ScreenGraphics.FillRect(0, 200, 240, 40);
}

// Uses the colour already set by the caller; all four edges lie inside the w by h rectangle.
void DrawOutline(int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.FillRect(x, y, w, 1);
  ScreenGraphics.FillRect(x, y + h - 1, w, 1);
  ScreenGraphics.FillRect(x, y, 1, h);
  ScreenGraphics.FillRect(x + w - 1, y, 1, h);
}

}  // namespace vyr
