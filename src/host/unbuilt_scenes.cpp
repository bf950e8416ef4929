// Bodies for the scene operations whose scenes are not built yet. They do nothing (or give
// the neutral answer), as the game did before those scenes existed. Whoever builds a scene
// deletes its bodies here, so a scene that is declared but neither built nor stubbed fails
// to link instead of silently doing nothing.
#include "battle/battle_scene.h"
#include "battle/chip_select.h"
#include "game/network_menu.h"
#include "menu/terminal_menu.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "runtime/log.h"

namespace vyr {

// src/game/network_menu.h
void NetworkMenuStep() {}

// src/battle/battle_scene.h
void BattleScene() {}

// src/battle/chip_select.h
void ChipSelectStep() {}

// src/menu/terminal_menu.h
void TerminalMenuStep() {}

// src/resources/game_state.h: the pack list belongs with the terminal menu.
void RebuildPackList() {}

}  // namespace vyr
