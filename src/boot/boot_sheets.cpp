// Sprite sheets and pictures of the boot.
#include "boot/boot_sheets.h"

#include "resources/scratchpad.h"
#include "runtime/graphics.h"
#include "runtime/sprites.h"

namespace vyr {

// Loads the boot's sprite sheets and palettes from the stored segments, reporting progress, and
// draws or loads the few pictures the boot screens need.
void LoadBootSheets(const std::function<void(int32_t row, int32_t percent)>& report) {
  auto segment = [](int32_t k) { return std::span<const uint8_t>(Store.DataSegments[size_t(k)]); };
  LoadImagePackA(segment(1));
  // The pack is already loaded; the loop only moves row 0 on, from 2 + 10 = 12 percent.
  for (int32_t k = 0; k < kPackASheets; ++k) report(0, (45 * k + 45) / 21 + 10);
  LoadImagePackB(segment(2));
  for (int32_t k = 0; k < kPackBSheets; ++k) report(1, 70 * (k + 1) / 15);
  SetPaletteSets(segment(4));
  for (int32_t s = 50; s <= 55; ++s) ApplyPaletteSet(s, s + 40);
  LoadSheetTables(segment(0));
  for (int32_t s = 0; s < kFrameSheetCount; ++s) report(1, 70 + 30 * (s + 1) / 56);
}

void LoadInterfaceImages() {
  LoadUiImages();
}

void DrawPowerOnIcons() {
  ScreenGraphics.DrawImage(Images.TitleImage, 30, 42);
  ScreenGraphics.DrawImage(Images.TitleImage, 196, 42);
}

}  // namespace vyr
