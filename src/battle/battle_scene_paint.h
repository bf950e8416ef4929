// Painting shared by the battle scene and the chip selection: the field under the windows, the
// black bands, the banners that grow in two halves and the frame numbers of the HUD sheet.
#pragma once

#include <cstdint>

namespace vyr {

// Frames of the battle HUD sheet (43) beyond the engine's.
inline constexpr int32_t kGaugeFrame = 0;
inline constexpr int32_t kSelectWindowFrame = 2;
inline constexpr int32_t kStarLetterFrame = 3;  // code letters are frame code + 3
inline constexpr int32_t kRegularMarkFrame = 44;
inline constexpr int32_t kWaveDigitFrame = 45;  // + digit
inline constexpr int32_t kRedrawLabelFrame = 61;
inline constexpr int32_t kTurnBannerFrame = 62;      // and 63
inline constexpr int32_t kVictoryBannerFrame = 64;   // and 65
inline constexpr int32_t kDeletionBannerFrame = 66;  // and 67
inline constexpr int32_t kGameOverFrame = 68;        // and 69
inline constexpr int32_t kWaveBannerFrame = 70;      // and 71
// Frames of the results sheet (44).
inline constexpr int32_t kResultsSheet = 44;

// The chip selection's class plate on the results sheet for a chip class: standard, mega and
// giga attacking chips (0..2), other chips (3) and the two attack-plus classes (4, 5). A class
// outside 0..5 gets no plate (-1).
int32_t ClassPlateFrame(int32_t chipClass);

// The height of a growing banner at step 0..15: grows past 16, then settles on it.
int32_t BannerHeight(int32_t step);
// The same for the deletion text, which has its own heights.
int32_t DeletionBannerHeight(int32_t step);
// Draws the middle `height` rows of a frame, centred on the frame's own middle row, with the
// frame's top-left at (x, y + (16 - height) / 2) for a 16-row banner.
void DrawFrameStrip(int32_t sheet, int32_t frame, int32_t x, int32_t y, int32_t height);
// The panel image and the field with its actors, without advancing any animation.
void PaintBattleBackdrop();
// The top and bottom black bands.
void FillBattleBands();
// A one-pixel rectangle outline in the current colour.
void DrawOutline(int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace vyr
