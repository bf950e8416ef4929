// The field's part of the state dump: the warp, the jack-out, walking and random battles, the
// object in reach and the per-area object states.
#include <nlohmann/json.hpp>

#include "world/field.h"
#include "world/hub.h"
#include "resources/game_state.h"
#include "scripts/scripts.h"
#include "host/state_dump_parts.h"

namespace vyr {

void DumpField(nlohmann::json& j) {
  j["WarpCounter"] = ScriptRequests.WarpCounter;
  j["WarpDirection"] = ScriptRequests.WarpDirection;
  j["JackCounter"] = Hub.JackStep;  // the field plays the hub's transitions
  j["StepsWalked"] = World.StepsWalked;
  j["StepThreshold"] = World.EncounterThreshold;
  j["ObjectInReach"] = Field.ObjectInReach;
  j["PendingBattle"] = ScriptRequests.TransitionCountdown;
  j["EncounterIndex"] = Field.EncounterIndex;
  j["SpecialEncounter"] = Field.SpecialEncounter;
  j["WalkPhase"] = Field.WalkPhase;
  j["FieldMessage"] = Field.SystemMessage;
  j["AreaMusic"] = Area.Music;
  auto& states = j["AreaObjectStates"] = nlohmann::json::array();
  for (int32_t area = 0; area < kAreaCount; ++area) {
    const size_t a = size_t(area);
    states.push_back({{"pickups", World.PickUpStates[a]},
                      {"doors", World.DoorStates[a]},
                      {"points", World.EventPointStates[a]}});
  }
}

}  // namespace vyr
