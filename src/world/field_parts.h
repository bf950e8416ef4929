// What the field's own files share beyond field.h: the pre-drawing of an area, the cell under
// the player's feet and the horizontal shake.
#pragma once

#include <array>
#include <cstdint>

#include "world/field.h"

namespace vyr {

// Draws the map into canvases 2..10 with the backdrop behind it; `looks` are the cell codes as
// they are drawn (before codes with another look were turned into the codes they act as).
void PreDrawArea(const std::array<int32_t, kMapCells>& looks);

// The cell index under the player's feet (column PlayerX / 30, row (PlayerY + 5) / 30), -1
// off the map.
int32_t FeetCell();

bool IsConveyorCell(int32_t code);

// The horizontal offset of the script's shake effect, added to every drawing position.
int32_t ShakeOffset();

// The field's picture without a window: map, layers, the player's figure, the HUD.
void DrawFieldScene();

}  // namespace vyr
