// Dispatch of GameMode to the scenes. Scenes call each other's operations directly where the
// layers allow; a scene below the battle or the menu hands over by setting GameMode (and
// SceneRequests), and this switch runs the new scene from the next frame.
#include "host/scene_dispatch.h"

#include "battle/battle_scene.h"
#include "battle/chip_select.h"
#include "subscenes/chip_trader.h"
#include "world/field.h"
#include "world/hub.h"
#include "subscenes/item_tuner.h"
#include "network/network_menu.h"
#include "subscenes/request_board.h"
#include "subscenes/shop.h"
#include "title/title.h"
#include "menu/terminal_menu.h"
#include "resources/scene_state.h"

namespace vyr {

void RunSceneStep(AppContext& app) {
  switch (Scene.GameMode) {
    case kModeTitle:
      return RunTitleFrame(app);
    case kModeBattle:
      return BattleScene();
    case kModeChipSelect:
      return ChipSelectStep();
    case kModeField:
      return FieldStep();
    case kModeTerminal:
      return TerminalMenuStep();
    case kModeLocationHub:
      return HubStep();
    case kModeRequestBoard:
      return RequestBoardStep();
    case kModeShop:
      return ShopStep();
    case kModeChipTrader:
      return ChipTraderStep();
    case kModeNetworkMenu:
      return NetworkMenuStep();
    case kModeItemTuner:
      return ItemTunerStep();
    default:
      return;
  }
}

}  // namespace vyr
