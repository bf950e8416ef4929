// The battle scene's and the chip selection's part of --dump-state: the entry wipe, the gauge,
// the results words, the series position, the escape dialog, the hand and the turn's queue.
#include "battle/battle_scene_state.h"
#include "battle/battle_state.h"
#include "scripts/scripts.h"
#include "host/state_dump_parts.h"

namespace vyr {

void DumpBattleScene(nlohmann::json& j) {
  j["TransitionCountdown"] = ScriptRequests.TransitionCountdown;
  j["CustomGauge"] = Battle.CustomGauge;
  j["DeleteTime"] = Battle.DeleteTime;
  j["BustingLevel"] = BattleScn.BustingLevel;
  j["WaveIndex"] = Battle.WaveIndex;
  j["WaveRow"] = Battle.WaveRow;
  j["EscapeState"] = ChipSelect.EscapeState;
  j["Hand"] = Battle.Hand;
  j["HandOrigins"] = ChipSelect.Origins;
  j["SlotStates"] = ChipSelect.SlotStates;
  auto& selected = j["SelectedSlots"] = nlohmann::json::array();
  for (int32_t k = 0; k < ChipSelect.SelectedCount; ++k) {
    selected.push_back(ChipSelect.SelectedSlots[size_t(k)]);
  }
  j["CursorRegion"] = ChipSelect.CursorRegion;
  j["CursorSlot"] = ChipSelect.CursorSlot;
  auto& queue = j["ChipQueue"] = nlohmann::json::array();
  for (int32_t k = 0; k <= Battle.NextChipIndex && k < kQueueChips; ++k) {
    queue.push_back(Battle.ChipQueue[size_t(k)].Number);
  }
  j["NextChipIndex"] = Battle.NextChipIndex;
  // Beyond the keys above: where the battle stands, for tests of whole runs.
  j["BattleScene"] = {
      {"ResultsStep", BattleScn.ResultsStep},        {"GameOverShown", BattleScn.GameOverShown},
      {"BattleFinished", BattleScn.BattleFinished},  {"DeletionStep", Battle.DeletionStep},
      {"VictoryCountdown", Battle.VictoryCountdown}, {"EncounterNumber", Battle.EncounterNumber},
      {"ScreenAnim", ChipSelect.ScreenAnim}};
}

}  // namespace vyr
