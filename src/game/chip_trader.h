// The chip trader sub-scene.
#pragma once

#include <cstdint>

namespace vyr {

// One frame of the chip trader (GameMode 8).
void ChipTraderStep();
// Prepares the trader with reward table `table` (0..2; table 1 takes ten chips for one, the
// others three) before the scene switches to it.
void OpenChipTrader(int32_t table);

}  // namespace vyr
