// Images: a texture with its size, owned by the slot that holds it. Sheet images also keep
// their 8-bit indexed surface so that their palette can be replaced later.
#pragma once

#include "runtime/app.h"

struct SDL_Surface;

namespace vyr {

class Image {
 public:
  Image() = default;
  explicit Image(SDL_Texture* texture);  // takes ownership; reads the size from the texture
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  float width = 0, height = 0;
  SDL_Texture* texture = nullptr;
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
