// Display scale rule and destination rectangle.
#include "runtime/app.h"

#include <algorithm>

namespace vyr {
namespace {
int32_t displayScale = 1;
}

int32_t AutomaticScale(bool boundsKnown, int32_t displayWidth, int32_t displayHeight) {
  if (!boundsKnown) return 1;
  return std::max(1, std::min((displayHeight - 20) / 240, displayWidth / 240));
}

FRect DestinationRect(bool fullscreen, int32_t scale, int32_t displayWidth, int32_t displayHeight) {
  const float size = float(240 * scale);
  if (!fullscreen) return {0, 0, size, size};
  return {float(displayWidth / 2 - 120 * scale), float(displayHeight / 2 - 120 * scale), size,
          size};
}

int32_t DisplayScale() {
  return displayScale;
}
void SetDisplayScale(int32_t scale) {
  displayScale = scale;
}

}  // namespace vyr
