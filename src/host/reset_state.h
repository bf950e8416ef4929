// One reset of the whole world, for tests, fuzz targets and anything else that needs the
// process as it was at start-up.
#pragma once

namespace vyr {

// Every state record of every layer back to its power-on value: the game state and the boot
// tables, scene control and requests, the store and the loaded resources, messages, scripts,
// the title, the settings and the input. What the renderer owns (textures, the font) and the
// random source (seeded once per process) are left as they are. ResetGameState alone is the
// save-state reset, which keeps the decoded boot tables.
void ResetAllState();

}  // namespace vyr
