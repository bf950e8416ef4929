// The battle scene's records and their reset.
#include "battle/battle_scene_state.h"

namespace vyr {

BattleSceneRecord BattleScn;
ChipSelectRecord ChipSelect;

void ResetBattleSceneState() {
  BattleScn = BattleSceneRecord{};
  ChipSelect = ChipSelectRecord{};
  ChipSelect.Origins.fill(-1);
}

}  // namespace vyr
