// Images and sprite sheets: the image slots, the two image packs, the frame and animation
// tables that cut sheets into frames, palette replacement, and frame and number drawing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "runtime/image.h"

struct SDL_Surface;

namespace vyr {

constexpr int kUiImageCount = 10;
constexpr int kSheetImageCount = 57;  // pack A fills 0..41, pack B 42..56
constexpr int kPackASheets = 42;
constexpr int kPackBSheets = 15;
constexpr int kFrameSheetCount = 56;   // sheet 56 has no frame table
constexpr int kAnimSheetCount = 42;    // only sheets 0..41 have animations
constexpr int kPaletteTableSize = 98;  // palette sets 0..97
constexpr int32_t kAnimEnd = -2;       // AnimFrame value after the last step

struct ImageSlotState {
  std::array<Image, kUiImageCount> UiImages;
  std::array<SheetImage, kSheetImageCount> SheetImages;
  Image TitleImage;  // Vyr/0.gif
  void Reset();
};
extern ImageSlotState Images;

// Frame tables indexed [sheet][frame]; animation tables [sheet][animation][step]. Each
// animation holds its steps, then kAnimEnd (0 in the offset arrays), then one 0.
struct SheetTableState {
  std::array<std::vector<int32_t>, kFrameSheetCount> FrameX, FrameY, FrameW, FrameH, FrameDX,
      FrameDY;
  std::array<std::vector<std::vector<int32_t>>, kAnimSheetCount> AnimFrame, AnimDX, AnimDY;
  void Reset();
};
extern SheetTableState Sheets;

struct PaletteState {
  // Word 0: colour count; words 1..255: colours 0xAABBGGRR for palette indices 0..254.
  std::array<std::array<int32_t, 256>, kPaletteTableSize> PaletteTable{};
  std::vector<uint8_t> PaletteSets;  // the palette set block, as handed over
  std::array<uint32_t, kPaletteTableSize> SetLengths{};
  bool LengthsRead = false;
  void Reset();
};
extern PaletteState Palettes;

// Decodes an image file; the result has no texture when the file is missing or undecodable.
Image LoadImageFile(const std::filesystem::path& path);
// Decodes a GIF held in memory into a sheet image (empty when it does not decode).
SheetImage DecodeSheetImage(std::span<const uint8_t> bytes);
// Makes a sheet image from an 8-bit indexed surface, which it takes over (built-in scenes draw
// their own sheets this way).
SheetImage SheetImageFromSurface(SDL_Surface* indexed);

// Fills SheetImages 0..41 from pack A or 42..56 from pack B. Returns how many images decoded;
// an image that does not decode leaves its slot empty.
int LoadImagePackA(std::span<const uint8_t> pack);
int LoadImagePackB(std::span<const uint8_t> pack);

// Reads the sheet table block. False (logged) when a count claims more records than the block
// holds: that sheet and all after it are left empty.
bool LoadSheetTables(std::span<const uint8_t> block);

// Keeps a copy of the palette set block for ApplyPaletteSet.
void SetPaletteSets(std::span<const uint8_t> block);
// Recolours sheet `sheet` with palette set `set`, on top of any earlier recolouring.
void ApplyPaletteSet(int32_t sheet, int32_t set);

// Draws frame `frame` of sheet `sheet` at (x, y) plus the frame's offset, on the screen or on
// canvas 0. Numbers outside the tables are logged once and draw nothing.
void DrawFrame(int32_t sheet, int32_t frame, int32_t x, int32_t y, bool toCanvas);

// Draws `value` (capped at 9999999) with digit frames, one digit every 8 pixels. Alignment 3
// zero-pads to width / 8 digits, 2 centres, anything else right-aligns in `width`. Glyph set 1
// and 2 take the digits of sheet 44, any other the digits of sheet 43.
void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t width, int32_t alignment,
                int32_t glyphs);

int32_t FrameCount(int32_t sheet);
int32_t AnimationCount(int32_t sheet);
struct AnimStep {
  int32_t frame = kAnimEnd, dx = 0, dy = 0;
};
// Step `step` of animation `anim`; a step outside the tables is logged once and reads as the
// end of the animation.
AnimStep AnimationStep(int32_t sheet, int32_t anim, int32_t step);

// Vyr/data/new/img/0..9.gif into UiImages, and Vyr/0.gif into TitleImage (data directory).
void LoadUiImages();
void LoadTitleImage();

}  // namespace vyr
