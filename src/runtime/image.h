// Images: a texture with its size. Owned by the slot that holds it.
#pragma once

#include "runtime/app.h"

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

}  // namespace vyr
