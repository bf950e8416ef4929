// Pictures for the content: drawn from a readable shape list, read from PNG, and written as
// indexed GIF with a transparent colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bytes.h"

namespace pack {

// Colours are 0xAARRGGBB here; alpha 0 is the transparent colour, everything else is opaque.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  // Palette order to keep (palette sets recolour by index); colours found in the picture but not
  // listed follow in the order they first appear. 0 stands for the transparent colour.
  std::vector<uint32_t> palette;
};

uint32_t ParseColour(const nlohmann::json& value, const std::string& where);

// Renders a drawing description (see README.md: width, height, background, palette, shapes).
Raster DrawPicture(const nlohmann::json& description, const std::filesystem::path& baseDir,
                   const std::string& where);

Raster ReadPng(const std::filesystem::path& path);

// Indexed GIF89a; at most 256 colours including the transparent one.
Bytes EncodeGif(const Raster& raster, const std::string& where);

// An image named in the manifest: a .gif file is taken as it is, a .png file is converted, a
// .json file (or an inline object) is drawn. `spec` is a path string or a drawing object.
Bytes MakeGif(const nlohmann::json& spec, const std::filesystem::path& baseDir,
              const std::string& where);

}  // namespace pack
