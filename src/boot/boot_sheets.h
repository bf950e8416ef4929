// The boot's picture loads, kept apart from the game-state headers: the sprite sheets of the
// data load and the pictures of the power-on and closing screens.
#pragma once

#include <cstdint>
#include <functional>

namespace vyr {

// Image packs A and B, the palette sets and the sheet tables, from data segments 1, 2, 4 and 0,
// with the progress rows 0 and 1 of the data load.
void LoadBootSheets(const std::function<void(int32_t row, int32_t percent)>& report);
// UiImages 0..9 from Vyr/data/new/img.
void LoadInterfaceImages();
// The archive's icon at the two places of the power-on screen.
void DrawPowerOnIcons();

}  // namespace vyr
