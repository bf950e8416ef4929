// Bodies for the scene operations whose scenes are not built yet. They do nothing (or give
// the neutral answer), as the game did before those scenes existed. Whoever builds a scene
// deletes its bodies here, so a scene that is declared but neither built nor stubbed fails
// to link instead of silently doing nothing.
#include "game/chip_trader.h"
#include "game/ingame_options.h"
#include "game/item_tuner.h"
#include "game/network_menu.h"
#include "game/request_board.h"
#include "game/shop.h"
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

// src/game/network_menu.h
void NetworkMenuStep() {}

// src/game/ingame_options.h: closes at once, so the title goes on as if it had not opened.
void OptionsStep() {
  LogWarnOnce("title-options", "The in-game options are not available yet");
  Scene.OptionsOpen = 0;
}

}  // namespace vyr
