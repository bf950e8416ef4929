// Frame capture: the screen picture written as a PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "runtime/app.h"

namespace vyr {

// The screen picture as RGBA bytes, (240 x scale)^2 pixels, rows top to bottom.
std::vector<uint8_t> ReadScreenPixels(AppContext& app, int32_t& width, int32_t& height);

// Writes RGBA bytes as a PNG file; false (logged) on failure.
bool WritePngFile(std::vector<uint8_t>& pixels, int32_t w, int32_t h,
                  const std::filesystem::path& path);

// Writes the screen picture to DIR/frame-NNNNNN.png; false (logged) on failure.
bool CaptureFrame(AppContext& app, const std::filesystem::path& dir, int64_t turn);

// Writes what is being drawn into the window (before it is shown) to DIR/frame-NNNNNN.png:
// the settings overlay's frames, which are not in the screen picture.
bool CaptureWindow(AppContext& app, const std::filesystem::path& dir, int64_t turn);

}  // namespace vyr
