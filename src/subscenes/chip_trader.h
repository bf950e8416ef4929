// The chip trader sub-scene.
#pragma once

#include <cstdint>
#include "scripts/scene_calls.h"

namespace vyr {

// One frame of the chip trader (GameMode 8).
void ChipTraderStep();
// OpenChipTrader, which a script or the hub calls, is declared in scripts/scene_calls.h.

}  // namespace vyr
