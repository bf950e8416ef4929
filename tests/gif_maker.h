// Small indexed GIF files made in memory for the image tests. The writer is independent of
// the content builder's, so the game's decoder is checked against a second encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace vyr::test {

struct GifPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;    // palette indices, rows top to bottom
  std::vector<uint32_t> palette;  // 0xRRGGBB, at most 256 entries
  int transparent = -1;           // palette index shown as transparent, or -1
};

std::vector<uint8_t> MakeGif(const GifPicture& picture);

}  // namespace vyr::test
