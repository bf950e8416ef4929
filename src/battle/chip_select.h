// The chip selection screen between battle turns.
#pragma once

namespace vyr {

// One frame of the chip selection (GameMode 2).
void ChipSelectStep();

}  // namespace vyr
