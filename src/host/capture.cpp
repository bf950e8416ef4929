// Frame capture: the screen picture as it is composed for the window, and the window itself.
#include "host/capture.h"

#include <cstring>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "runtime/graphics.h"
#include "runtime/log.h"

namespace vyr {

std::vector<uint8_t> ReadScreenPixels(AppContext&, int32_t& width, int32_t& height) {
  const ScreenPicture& picture = CurrentPicture();
  const int32_t size = picture.windowSize();
  std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
  picture.Compose(pixels.data(), size * 4, false);
  // RGBA8888 words to R, G, B, A bytes.
  for (size_t i = 0; i < pixels.size(); i += 4) {
    uint32_t word;
    std::memcpy(&word, &pixels[i], 4);
    // On a little-endian machine the word 0x11223344 (R=11, A=44) lies in memory as 44 33 22 11;
    // the swap stores it as 11 22 33 44, the byte order WritePngFile expects.
    word = SDL_Swap32(word);
    std::memcpy(&pixels[i], &word, 4);
  }
  width = height = size;
  return pixels;
}

bool WritePngFile(std::vector<uint8_t>& pixels, int32_t w, int32_t h,
                  const std::filesystem::path& path) {
  // The surface borrows the pixel buffer without copying it, so the vector must stay alive and
  // unresized until SDL_FreeSurface. Rows are w * 4 bytes with no padding.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
  const bool ok = surface && IMG_SavePNG(surface, path.string().c_str()) == 0;
  if (!ok) LogError("Could not write {}: {}", path.string(), SDL_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

namespace {

bool WritePng(std::vector<uint8_t>& pixels, int32_t w, int32_t h, const std::filesystem::path& dir,
              int64_t turn) {
  // Zero padding keeps the names in turn order: turn 42 becomes frame-000042.png. Both capture
  // functions share this pattern, so a second capture of one turn into the same directory replaces
  // the first.
  return WritePngFile(pixels, w, h, dir / fmt::format("frame-{:06}.png", turn));
}

}  // namespace

bool CaptureFrame(AppContext& app, const std::filesystem::path& dir, int64_t turn) {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> pixels = ReadScreenPixels(app, w, h);
  if (pixels.empty()) return false;
  return WritePng(pixels, w, h, dir, turn);
}

bool CaptureWindow(AppContext& app, const std::filesystem::path& dir, int64_t turn) {
  int w = 0, h = 0;
  if (!app.renderer || SDL_GetRendererOutputSize(app.renderer, &w, &h) != 0) return false;
  std::vector<uint8_t> pixels(size_t(w) * h * 4);
  // SDL_RenderReadPixels reads the current render target, so the window has to be selected first;
  // otherwise a bound texture would be captured.
  SDL_SetRenderTarget(app.renderer, nullptr);
  if (SDL_RenderReadPixels(app.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4) !=
      0) {
    LogError("Could not read the window: {}", SDL_GetError());
    return false;
  }
  return WritePng(pixels, w, h, dir, turn);
}

}  // namespace vyr
