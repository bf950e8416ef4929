// The chip trader sub-scene.
#pragma once

#include <cstdint>

namespace vyr {

// One frame of the chip trader (GameMode 8).
void ChipTraderStep();
// Prepares the trader, which takes `required` chips for one, before the scene switches to it.
void OpenChipTrader(int32_t required);

}  // namespace vyr
