// Images: a texture, its pixels in memory (which drawing reads) and its size, owned by the slot
// that holds it. Sheet images also keep their 8-bit indexed surface so that their palette can
// be replaced later. Canvases have pixels and no texture.
#pragma once

#include "runtime/app.h"
#include "runtime/picture.h"

struct SDL_Surface;

namespace vyr {

class Image {
 public:
  Image() = default;
  explicit Image(SDL_Texture* texture);  // takes ownership; reads the size from the texture
  // Takes ownership of the texture (which may be null); the size is the pixels'.
  Image(SDL_Texture* texture, PixelBuffer pixels);
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  // Whether there is anything to draw.
  bool drawable() const { return !pixels.pixels.empty(); }

  float width = 0, height = 0;
  SDL_Texture* texture = nullptr;
  PixelBuffer pixels;  // RGBA8888
};

// A sprite-sheet image: a streaming texture plus the indexed surface it was made from.
class SheetImage : public Image {
 public:
  SheetImage() = default;
  // Takes ownership of both.
  SheetImage(SDL_Texture* texture, SDL_Surface* indexed);
  ~SheetImage() override;
  SheetImage(SheetImage&& other) noexcept;
  SheetImage& operator=(SheetImage&& other) noexcept;

  SDL_Surface* surface = nullptr;  // 8-bit indexed; null in an empty slot
};

}  // namespace vyr
