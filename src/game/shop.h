// The shop sub-scene.
#pragma once

#include <cstdint>

namespace vyr {

// One frame of the shop (GameMode 7).
void ShopStep();
// Prepares shop `shop` before the scene switches to it.
void OpenShop(int32_t shop);

}  // namespace vyr
