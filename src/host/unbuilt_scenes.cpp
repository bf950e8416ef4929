// Bodies for the scene operations whose scenes are not built yet. They do nothing (or give
// the neutral answer), as the game did before those scenes existed. Whoever builds a scene
// deletes its bodies here, so a scene that is declared but neither built nor stubbed fails
// to link instead of silently doing nothing.
#include "battle/battle_scene.h"
#include "battle/chip_select.h"
#include "game/chip_trader.h"
#include "game/ingame_options.h"
#include "game/item_tuner.h"
#include "game/request_board.h"
#include "game/shop.h"
#include "menu/terminal_menu.h"
#include "resources/game_state.h"
#include "resources/scene_state.h"
#include "runtime/log.h"

namespace vyr {

// src/game/shop.h
void ShopStep() {}
void OpenShop(int32_t) {}

// src/game/chip_trader.h
void ChipTraderStep() {}
void OpenChipTrader(int32_t) {}

// src/game/item_tuner.h
void ItemTunerStep() {}
void ResetItemTuner() {}

// src/game/request_board.h
void RequestBoardStep() {}

// src/game/ingame_options.h: closes at once, so the title goes on as if it had not opened.
void OptionsStep() {
  LogWarnOnce("title-options", "The in-game options are not available yet");
  Scene.OptionsOpen = 0;
}

// src/battle/battle_scene.h
void BattleScene() {}

// src/battle/chip_select.h
void ChipSelectStep() {}

// src/menu/terminal_menu.h
void TerminalMenuStep() {}

// src/resources/game_state.h: the pack list belongs with the terminal menu.
void RebuildPackList() {}

}  // namespace vyr
