// Bodies for the scene operations whose scenes are not built yet. They do nothing (or give
// the neutral answer), as the game did before those scenes existed. Whoever builds a scene
// deletes its bodies here, so a scene that is declared but neither built nor stubbed fails
// to link instead of silently doing nothing.
#include "game/network_menu.h"

namespace vyr {

// src/game/network_menu.h
void NetworkMenuStep() {}

}  // namespace vyr
