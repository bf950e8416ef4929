// The place hub: the real-world places with their people, destinations and jack-in targets.
#pragma once

#include <cstdint>

namespace vyr {

// One frame of the hub scene (GameMode 5).
void HubStep();
// Enters place `place`; withArrival runs the arrival of the place.
void EnterPlace(int32_t place, bool withArrival);
void LoadPlacePicture(int32_t picture);
// The installed scenario's place data and its two tables.
void LoadPlaceData();
// Recounts the hub's targets after a person-slot change.
void RecountHubTargets();

}  // namespace vyr
