// Text drawing: the shared font, and drawing and measuring UTF-8 lines on the screen at
// window resolution with it (the font itself is in font.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/font.h"

namespace vyr {

extern FontHolder SharedFont;

// Opens the shared font for a display scale (OpenGameFont). Failure is logged and leaves the
// holder empty (text then draws nothing).
void OpenSharedFont(int32_t scale);

// Draws `text` on the screen in the ScreenGraphics colour (alpha 0 counts as opaque) with the
// baseline at y.
void DrawString(std::string_view text, int32_t x, int32_t y);
// As DrawString, with y the top of the line (the handset's top-left text anchor).
void DrawStringTop(std::string_view text, int32_t x, int32_t y);
// As DrawString, with y the bottom of the line: the baseline sits |descent| / scale higher.
void DrawStringBottom(std::string_view text, int32_t x, int32_t y);
// Width of `text` in logical pixels (0 without a font).
int32_t TextWidth(std::string_view text);

}  // namespace vyr
