// Colour words the scenes share, in the handset's 0xAABBGGRR layout (red in the low byte).
#pragma once

#include <cstdint>

namespace vyr {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kGrey = 0xFFAAAAAA;

}  // namespace vyr
