// The shop sub-scene.
#pragma once

#include <cstdint>
#include "scripts/scene_calls.h"

namespace vyr {

// One frame of the shop (GameMode 7).
void ShopStep();
// OpenShop, which a script calls, is declared in scripts/scene_calls.h.

}  // namespace vyr
