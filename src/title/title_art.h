// The title's pictures and sheet frames, drawn apart from the game-state headers.
#pragma once

#include <cstdint>

namespace vyr {

void DrawTitlePictures();        // UiImages 0 and 1
void DrawTitleBadge(int32_t k);  // badge k of 0..5
void DrawTitleCursor(int32_t x, int32_t y);

}  // namespace vyr
