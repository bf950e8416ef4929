// Rectangle and image primitives, the offscreen canvases and presentation.
#include "runtime/graphics.h"

#include <SDL.h>

#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/input.h"
#include "runtime/log.h"

namespace vyr {

Graphics ScreenGraphics;
std::array<Graphics, kCanvasCount> CanvasGraphics;
std::array<Image, kCanvasCount> Canvases;

namespace {

AppContext* presentContext = nullptr;

void SetDrawColour(SDL_Renderer* renderer, uint32_t c) {
  SDL_SetRenderDrawColor(renderer, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
}

SDL_FRect ScaledRect(const GraphicsState& g, float x, float y, float w, float h) {
  return {g.scale * (x + g.originX), g.scale * (y + g.originY), g.scale * w, g.scale * h};
}

void RenderImage(const GraphicsState& g, const Image& image, const SDL_Rect* source,
                 const SDL_FRect& destination) {
  SDL_SetRenderTarget(g.renderer, g.target);
  // Unmirrored copies take the plain path: SDL2's software renderer sends every "ex" copy
  // through its slow rotation code even when nothing rotates.
  if (g.flipMode == 0) {
    SDL_RenderCopyF(g.renderer, image.texture, source, &destination);
  } else {
    SDL_RenderCopyExF(g.renderer, image.texture, source, &destination, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(g.flipMode));
  }
}

}  // namespace

Image::Image(SDL_Texture* t) : texture(t) {
  int w = 0, h = 0;
  if (texture && SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) == 0) {
    width = static_cast<float>(w);
    height = static_cast<float>(h);
  }
}

Image::~Image() {
  if (texture) SDL_DestroyTexture(texture);
}

Image::Image(Image&& other) noexcept
    : width(other.width), height(other.height), texture(other.texture) {
  other.texture = nullptr;
}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    if (texture) SDL_DestroyTexture(texture);
    width = other.width;
    height = other.height;
    texture = other.texture;
    other.texture = nullptr;
  }
  return *this;
}

void WarnAbsentGraphics() {
  SDL_LogWarn(SDL_LOG_CATEGORY_VIDEO, "Attempting to draw with uninitialzied Graphics");
}

GraphicsState& Graphics::Fields() {
  return state_ ? *state_ : scratch_;
}

void Graphics::FillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!state_) return WarnAbsentGraphics();
  // SDL2's software renderer turns an empty float rectangle into a one-pixel line; an empty
  // rectangle must cover nothing.
  if (w <= 0 || h <= 0) return;
  const GraphicsState& g = *state_;
  SetDrawColour(g.renderer, g.colour);
  SDL_SetRenderTarget(g.renderer, g.target);
  const SDL_FRect rect = ScaledRect(g, float(x), float(y), float(w), float(h));
  SDL_RenderFillRectF(g.renderer, &rect);
}

void Graphics::DrawImage(const Image& image, int32_t x, int32_t y) {
  if (!state_) return WarnAbsentGraphics();
  RenderImage(*state_, image, nullptr,
              ScaledRect(*state_, float(x), float(y), image.width, image.height));
}

void Graphics::DrawImageRegion(const Image& image, int32_t x, int32_t y, int32_t sx, int32_t sy,
                               int32_t sw, int32_t sh) {
  if (!state_) return WarnAbsentGraphics();
  const GraphicsState& g = *state_;
  const SDL_Rect source = {sx + int(g.originX), sy + int(g.originY), sw, sh};
  RenderImage(g, image, &source, ScaledRect(g, float(x), float(y), float(sw), float(sh)));
}

void DrawImageScaled(const Image& image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                     int32_t sy, int32_t sw, int32_t sh) {
  const GraphicsState* g = ScreenGraphics.state();
  if (!g) return WarnAbsentGraphics();
  const SDL_Rect source = {sx + int(g->originX), sy + int(g->originY), sw, sh};
  RenderImage(*g, image, &source, ScaledRect(*g, float(dx), float(dy), float(dw), float(dh)));
}

void SetPresentContext(AppContext* app) {
  presentContext = app;
}
AppContext* PresentContext() {
  return presentContext;
}

void PresentNow() {
  AppContext* app = presentContext;
  if (!app || !app->renderer) return;
  SDL_SetRenderTarget(app->renderer, nullptr);
  SDL_SetRenderDrawColor(app->renderer, 0, 0, 0, 255);
  SDL_RenderClear(app->renderer);
  const SDL_FRect dst = {app->destination.x, app->destination.y, app->destination.w,
                         app->destination.h};
  SDL_RenderCopyF(app->renderer, app->screenTexture, nullptr, &dst);
  SDL_RenderPresent(app->renderer);
}

void PresentAndWait(int32_t ms) {
  PresentNow();
  Clock& clock = CurrentClock();
  Frame.FrameTimeMs = clock.NowNs() / 1'000'000;
  // Fast-forward shortens the wait it starts in; the clock itself runs as always.
  const int64_t deadlineNs =
      Frame.FrameTimeMs * 1'000'000 + int64_t(ms) * 1'000'000 / SpeedDivisor();
  while (clock.NowNs() < deadlineNs) {
    if (presentContext) PumpEvents(*presentContext);
    clock.IdleUntilNs(deadlineNs);
  }
}

void SleepMs(int32_t ms) {
  CurrentClock().SleepMs(ms / SpeedDivisor());
}

void CreateCanvases(SDL_Renderer* renderer) {
  for (int i = 0; i < kCanvasCount; ++i) {
    const int h = i < 8 ? 240 : 68;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 240, h);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    Canvases[i] = Image(texture);
    GraphicsState state;
    state.renderer = renderer;
    state.target = texture;
    CanvasGraphics[i].Init(state);
  }
}

}  // namespace vyr
