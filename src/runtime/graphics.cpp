// Rectangle and image primitives, the offscreen canvases and presentation.
#include "runtime/graphics.h"

#include <algorithm>
#include <climits>
#include <vector>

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
SDL_Texture* directTarget = nullptr;      // the render target of BeginDirectScreenDraw
SDL_Texture* opaqueTexture = nullptr;     // see OpaqueTexture
SDL_Texture* presentedTexture = nullptr;  // the texture the last present showed
bool lastPictureOpaque = true;            // whether the last present's picture was opaque
bool presentedDirect = false;  // the last present composed into the window surface, no texture
// The window surface the last present composed into, while nothing else has drawn there since:
// its rows that have not changed need not be written again.
SDL_Surface* keptSurface = nullptr;

// The software renderer copies a texture into the window pixel by pixel, converting, unless
// both have the same layout; its window (the headless one too) has no alpha. An opaque picture
// goes through a texture in the window's own layout, which makes that copy a plain memory copy
// (at scale 8, a third of a frame's cost). Null where that does not apply.
SDL_Texture* OpaqueTexture(const AppContext& app, int32_t size) {
  SDL_RendererInfo info{};
  if (!app.window || SDL_GetRendererInfo(app.renderer, &info) != 0 ||
      !(info.flags & SDL_RENDERER_SOFTWARE) ||
      SDL_GetWindowPixelFormat(app.window) != SDL_PIXELFORMAT_RGB888) {
    return nullptr;
  }
  int w = 0;
  if (opaqueTexture &&
      (SDL_QueryTexture(opaqueTexture, nullptr, nullptr, &w, nullptr) != 0 || w != size)) {
    SDL_DestroyTexture(opaqueTexture);
    opaqueTexture = nullptr;
  }
  if (!opaqueTexture) {
    opaqueTexture = SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, size, size);
  }
  return opaqueTexture;
}

// The software renderer draws into the window's own surface and presenting shows that
// surface. An opaque picture of exactly the window's size, shown unscaled and unclipped, can be
// composed straight into it: what copying it from a texture would have left there, without
// that copy (at scale 8, 15 MB read and written a frame). Null where that does not apply.
SDL_Surface* DirectSurface(AppContext& app, int32_t size, const SDL_FRect& dst) {
  SDL_RendererInfo info{};
  if (!app.window || SDL_GetRendererInfo(app.renderer, &info) != 0 ||
      !(info.flags & SDL_RENDERER_SOFTWARE) || SDL_GetRenderTarget(app.renderer) ||
      SDL_RenderIsClipEnabled(app.renderer)) {
    return nullptr;
  }
  int outW = 0, outH = 0;
  float scaleX = 0, scaleY = 0;
  SDL_Rect viewport{};
  SDL_RenderGetScale(app.renderer, &scaleX, &scaleY);
  SDL_RenderGetViewport(app.renderer, &viewport);
  if (SDL_GetRendererOutputSize(app.renderer, &outW, &outH) != 0 || outW != size || outH != size ||
      scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0 ||
      viewport.w != size || viewport.h != size || dst.x != 0 || dst.y != 0 ||
      dst.w != float(size) || dst.h != float(size)) {
    return nullptr;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(app.window);
  if (!surface || surface->w != size || surface->h != size || !surface->format ||
      surface->format->format != SDL_PIXELFORMAT_RGB888) {
    return nullptr;
  }
  return surface;
}

// Composes the picture into the window surface; false (and the surface to be written over)
// when the picture has holes, which must be blended over black instead.
bool ComposeIntoSurface(AppContext& app, SDL_Surface* surface) {
  // Draws still queued by the renderer would land on the surface after the picture.
  SDL_RenderFlush(app.renderer);
  const bool kept = keptSurface == surface;
  keptSurface = nullptr;
  if (SDL_LockSurface(surface) != 0) return false;
  const bool opaque = CurrentPicture().ComposeKept(surface->pixels, surface->pitch, kept);
  SDL_UnlockSurface(surface);
  if (opaque) keptSurface = surface;
  return opaque;
}

// Logical coordinates after the origin; positions far off the screen stay far off.
int32_t Logical(float origin, int64_t v) {
  const int64_t out = v + int64_t(origin);
  return int32_t(std::clamp<int64_t>(out, INT32_MIN / 2, INT32_MAX / 2));
}

// A copy whose source reaches outside the image: the renderer's mirrored copy clips the
// source but keeps the destination, so the rest is stretched over it.
bool MirroredCopyClipsSource(const Image& image, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  return sx < 0 || sy < 0 || int64_t(sx) + w > image.pixels.width ||
         int64_t(sy) + h > image.pixels.height;
}

}  // namespace

ScreenPicture& CurrentPicture() {
  Picture.EnsureScale(DisplayScale());
  return Picture;
}

void DrawImagePart(const GraphicsState& g, const Image& image, int32_t x, int32_t y, int32_t sx,
                   int32_t sy, int32_t w, int32_t h) {
  if (!image.drawable() || w <= 0 || h <= 0) return;
  const bool mirror = g.flipMode == 1;
  const CopyRect copy = {sx, sy, w, h, x, y, mirror};
  if (g.canvas) return CopyToBuffer(g.canvas->pixels, image.pixels, copy);
  ScreenPicture& picture = CurrentPicture();
  if (mirror && MirroredCopyClipsSource(image, sx, sy, w, h)) {
    const int32_t s = picture.scale();
    return picture.Stretch(image.pixels, sx, sy, w, h, x * s, y * s, w * s, h * s, true);
  }
  picture.Copy(image.pixels, copy);
}

Image::Image(SDL_Texture* t, PixelBuffer p) : texture(t), pixels(std::move(p)) {
  width = float(pixels.width);
  height = float(pixels.height);
}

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
    : width(other.width),
      height(other.height),
      texture(other.texture),
      pixels(std::move(other.pixels)) {
  other.texture = nullptr;
}

Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    if (texture) SDL_DestroyTexture(texture);
    width = other.width;
    height = other.height;
    texture = other.texture;
    pixels = std::move(other.pixels);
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
  if (w <= 0 || h <= 0) return;
  const GraphicsState& g = *state_;
  const int32_t lx = Logical(g.originX, x), ly = Logical(g.originY, y);
  if (g.canvas) return FillBuffer(g.canvas->pixels, lx, ly, w, h, g.colour);
  CurrentPicture().Fill(lx, ly, w, h, g.colour);
}

void Graphics::DrawImage(const Image& image, int32_t x, int32_t y) {
  if (!state_) return WarnAbsentGraphics();
  const GraphicsState& g = *state_;
  DrawImagePart(g, image, Logical(g.originX, x), Logical(g.originY, y), 0, 0, image.pixels.width,
                image.pixels.height);
}

void Graphics::DrawImageRegion(const Image& image, int32_t x, int32_t y, int32_t sx, int32_t sy,
                               int32_t sw, int32_t sh) {
  if (!state_) return WarnAbsentGraphics();
  const GraphicsState& g = *state_;
  DrawImagePart(g, image, Logical(g.originX, x), Logical(g.originY, y), Logical(g.originX, sx),
                Logical(g.originY, sy), sw, sh);
}

void DrawImageScaled(const Image& image, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                     int32_t sy, int32_t sw, int32_t sh) {
  const GraphicsState* g = ScreenGraphics.state();
  if (!g) return WarnAbsentGraphics();
  const int32_t x = Logical(g->originX, dx), y = Logical(g->originY, dy);
  sx = Logical(g->originX, sx);
  sy = Logical(g->originY, sy);
  if (dw == sw && dh == sh) return DrawImagePart(*g, image, x, y, sx, sy, sw, sh);
  if (!image.drawable() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Squashed or stretched: drawn at window resolution.
  ScreenPicture& picture = CurrentPicture();
  const int64_t s = picture.scale();
  const auto window = [&](int64_t v) {
    return int32_t(std::clamp<int64_t>(v * s, INT32_MIN / 2, INT32_MAX / 2));
  };
  picture.Stretch(image.pixels, sx, sy, sw, sh, window(x), window(y), window(dw), window(dh),
                  g->flipMode == 1);
}

void UploadPicture(SDL_Texture* texture) {
  if (!texture) return;
  const ScreenPicture& picture = CurrentPicture();
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0) return;
  if (w != picture.windowSize() || h != picture.windowSize()) return;
  // RGB888 words are ARGB8888 words whose top byte is not read.
  const bool argb = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
  bool opaque = true;
  void* pixels = nullptr;
  int pitch = 0;
  if (access == SDL_TEXTUREACCESS_STREAMING &&
      SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    opaque = picture.Compose(pixels, pitch, argb);
    SDL_UnlockTexture(texture);
  } else {
    std::vector<uint32_t> buffer(size_t(w) * size_t(h));
    opaque = picture.Compose(buffer.data(), w * 4, argb);
    SDL_UpdateTexture(texture, nullptr, buffer.data(), w * 4);
  }
  // An opaque picture is copied as it is; one with holes is laid over the black window as
  // before.
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void BeginDirectScreenDraw(SDL_Renderer* renderer) {
  const int32_t size = CurrentPicture().windowSize();
  int w = 0, h = 0;
  if (directTarget &&
      (SDL_QueryTexture(directTarget, nullptr, nullptr, &w, &h) != 0 || w != size)) {
    SDL_DestroyTexture(directTarget);
    directTarget = nullptr;
  }
  if (!directTarget) {
    directTarget =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, size, size);
  }
  if (!directTarget) return;
  UploadPicture(directTarget);
  SDL_SetRenderTarget(renderer, directTarget);
}

void EndDirectScreenDraw(SDL_Renderer* renderer) {
  if (!directTarget) return;
  const int32_t size = CurrentPicture().windowSize();
  std::vector<uint32_t> pixels(size_t(size) * size_t(size));
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), size * 4) ==
      0) {
    Picture.Adopt(pixels.data());
  }
  SDL_SetRenderTarget(renderer, nullptr);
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
  // An opaque picture is composed straight into the window where the software renderer allows
  // it (DirectSurface), else shown through the texture in the window's layout, where there is
  // one. A picture with holes (some scenes leave part of the screen undrawn) is written into
  // the screen texture, which blends; after one, the next picture goes there first, so a scene
  // whose picture keeps its holes is still written once a frame.
  const SDL_FRect dst = {app->destination.x, app->destination.y, app->destination.w,
                         app->destination.h};
  const int32_t size = CurrentPicture().windowSize();
  SDL_SetRenderTarget(app->renderer, nullptr);
  bool tryOpaque = lastPictureOpaque;
  if (tryOpaque) {
    if (SDL_Surface* surface = DirectSurface(*app, size, dst)) {
      if (ComposeIntoSurface(*app, surface)) {
        presentedDirect = true;
        presentedTexture = nullptr;
        SDL_RenderPresent(app->renderer);
        return;
      }
      tryOpaque = false;  // holes: the texture that blends, below
    }
  }
  presentedDirect = false;
  keptSurface = nullptr;  // the window is drawn over below
  SDL_Texture* shown = app->screenTexture;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Texture* opaque = tryOpaque ? OpaqueTexture(*app, size) : nullptr;
  if (opaque) {
    UploadPicture(opaque);
    if (SDL_GetTextureBlendMode(opaque, &blend) == 0 && blend == SDL_BLENDMODE_NONE) {
      shown = opaque;
    }
  }
  if (shown == app->screenTexture) UploadPicture(app->screenTexture);
  lastPictureOpaque =
      shown && SDL_GetTextureBlendMode(shown, &blend) == 0 && blend == SDL_BLENDMODE_NONE;
  presentedTexture = shown;
  // An opaque picture that covers the whole window replaces every pixel of it: clearing the
  // window first would only be written over (at scale 8, a 15 MB fill a frame).
  int outW = 0, outH = 0;
  const bool covers = shown && SDL_GetTextureBlendMode(shown, &blend) == 0 &&
                      blend == SDL_BLENDMODE_NONE &&
                      SDL_GetRendererOutputSize(app->renderer, &outW, &outH) == 0 && dst.x <= 0 &&
                      dst.y <= 0 && dst.x + dst.w >= float(outW) && dst.y + dst.h >= float(outH);
  if (!covers) {
    SDL_SetRenderDrawColor(app->renderer, 0, 0, 0, 255);
    SDL_RenderClear(app->renderer);
  }
  SDL_RenderCopyF(app->renderer, shown, nullptr, &dst);
  SDL_RenderPresent(app->renderer);
}

SDL_Texture* PresentedTexture(const AppContext& app) {
  keptSurface = nullptr;  // what asks for it draws over the window
  if (presentedDirect) {
    // The window holds the picture but no texture does yet: one gets it now.
    presentedDirect = false;
    SDL_Texture* opaque = OpaqueTexture(app, CurrentPicture().windowSize());
    presentedTexture = opaque ? opaque : app.screenTexture;
    UploadPicture(presentedTexture);
  }
  return presentedTexture ? presentedTexture : app.screenTexture;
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
    PixelBuffer pixels;
    pixels.Reset(240, i < 8 ? 240 : 68);
    Canvases[i] = Image(nullptr, std::move(pixels));
    GraphicsState state;
    state.renderer = renderer;
    state.canvas = &Canvases[i];
    CanvasGraphics[i].Init(state);
  }
}

}  // namespace vyr
