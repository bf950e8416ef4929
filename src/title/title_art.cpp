// Title pictures, badges and cursor.
#include "title/title_art.h"

#include "runtime/graphics.h"
#include "runtime/sprites.h"

namespace vyr {

// Paints the title's two pictures and, from sheet 44, its cursor and badges, each badge two
// overlaid frames placed 12 pixels right of the one before.
void DrawTitlePictures() {
  ScreenGraphics.DrawImage(Images.UiImages[0], 0, 0);
  ScreenGraphics.DrawImage(Images.UiImages[1], 180, 123);
}

void DrawTitleBadge(int32_t k) {
  DrawFrame(44, 131 + k, 166 + 12 * k, 173, false);
  DrawFrame(44, 137 + k, 166 + 12 * k, 173, false);
}

void DrawTitleCursor(int32_t x, int32_t y) {
  DrawFrame(44, 33, x, y, false);
}

}  // namespace vyr
