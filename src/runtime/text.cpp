// Text drawing: lines laid out by the font (font.cpp) placed over the window picture.
#include "runtime/text.h"

#include <algorithm>

#include <SDL.h>

#include "runtime/app.h"
#include "runtime/graphics.h"
#include "runtime/log.h"

namespace vyr {

FontHolder SharedFont;

namespace {

// The font that text on the screen uses.
FontHolder& ScreenFont() {
  const GraphicsState* g = ScreenGraphics.state();
  return g && g->font ? *g->font : SharedFont;
}

int32_t Scale() {
  return std::max(1, DisplayScale());
}

}  // namespace

void OpenSharedFont(int32_t scale) {
  if (!OpenGameFont(SharedFont, scale)) {
    LogWarn("Could not open the font {}: {}", GameFontPath().string(), SDL_GetError());
    return;
  }
  if (!SharedFont.fallback()) {
    LogWarn("No Japanese fallback font; kana and kanji will show as boxes");
  }
}

namespace {

// Draws one line with y either its baseline or its top.
void DrawLine(std::string_view text, int32_t x, int32_t y, bool yIsTop) {
  const GraphicsState* g = ScreenGraphics.state();
  if (!g) return WarnAbsentGraphics();
  FontHolder& holder = ScreenFont();
  if (!holder.font()) {
    SDL_SetError("Parameter '%s' is invalid", "font");
    return;
  }
  const FontHolder::Placement& line = holder.PlaceLine(text);
  const int64_t width = std::min<int64_t>(line.width, kMaxLineWidth);
  const int32_t height = line.above + line.below;
  if (width <= 0 || height <= 0) {
    SDL_SetError("Text has zero width");
    return;
  }
  // The line's pixels are laid one to one over the window picture, baseline at y.
  ScreenPicture& picture = CurrentPicture();
  const float ratio = g->scale / float(Scale());
  const float left = g->scale * (float(x) + g->originX);
  const float top =
      g->scale * (float(y) + g->originY) - (yIsTop ? 0.0f : float(line.above) * ratio);
  if (left < -float(width) || top < -float(height) || left >= float(picture.windowSize()) ||
      top >= float(picture.windowSize())) {
    return;
  }
  holder.DrawPlaced(line, picture, int32_t(left), int32_t(top), g->colour);
}

}  // namespace

void DrawString(std::string_view text, int32_t x, int32_t y) {
  DrawLine(text, x, y, false);
}

void DrawStringTop(std::string_view text, int32_t x, int32_t y) {
  DrawLine(text, x, y, true);
}

void DrawStringBottom(std::string_view text, int32_t x, int32_t y) {
  DrawString(text, x, y + ScreenFont().Descent() / Scale());
}

int32_t TextWidth(std::string_view text) {
  FontHolder& holder = ScreenFont();
  if (!holder.font()) {
    SDL_SetError("Parameter '%s' is invalid", "font");
    return 0;
  }
  return LogicalTextWidth(holder, text, Scale());
}

}  // namespace vyr
