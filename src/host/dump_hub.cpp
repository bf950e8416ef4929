// The location hub's part of the state dump.
#include "host/state_dump_parts.h"

#include "resources/game_state.h"
#include "world/hub.h"
#include "world/scene_flow.h"
#include "scripts/scripts.h"

namespace vyr {

// Writes the location hub's state into the dump, gathered from the hub itself, the world, the
// script requests and the place data. Older-style flat keys come first and the rest is grouped
// under one Hub object.
void DumpHub(nlohmann::json& j) {
  j["HubState"] = HubShared.HubSubState;
  j["IconCursor"] = Hub.IconCursor;
  j["ListCursor"] = Hub.ListCursor;
  j["PersonStates"] = World.PersonSlotStates;
  j["CutAwayPlace"] = ScriptRequests.CutAwayPlace;
  j["MailNotice"] = ScriptRequests.MailNotice;
  // Destinations and People are cut to their counts, so slots past the count do not show up as
  // entries: with a DestinationCount of 2 only the first two are written.
  j["Hub"] = {
      {"ShownPlace", Hub.ShownPlace},
      {"JackStep", Hub.JackStep},
      {"MoveCountdown", Hub.MoveCountdown},
      {"Destinations", std::vector<int32_t>(Hub.Destinations.begin(),
                                            Hub.Destinations.begin() + Hub.DestinationCount)},
      {"JackInCount", Hub.JackInCount},
      {"People", std::vector<int32_t>(Hub.People.begin(), Hub.People.begin() + Hub.PeopleCount)},
      {"PlaceFigures", ScriptMachine.PlaceFigures},
      {"LookWords", PlaceData.LookWords},
      {"Picture", PlacePictures.PictureNumber},
      {"StoryEnds", Hub.StoryEnds}};
}

}  // namespace vyr
