// The battle scene's records and their reset.
#include "battle/battle_scene_state.h"

namespace vyr {

BattleSceneRecord BattleScn;
SeriesStatsRecord SeriesStats;
ChipSelectRecord ChipSelect;

void ResetBattleSceneState() {
  BattleScn = BattleSceneRecord{};
  SeriesStats = SeriesStatsRecord{};
  ChipSelect = ChipSelectRecord{};
  ChipSelect.Origins.fill(-1);
}

}  // namespace vyr
