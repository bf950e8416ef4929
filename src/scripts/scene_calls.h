// The calls into scenes above this folder that the script machine and the hub make: a script
// command rewriting the field or moving the hub, a script or the hub opening a sub-scene. They
// are declared here, below the scenes, so that neither includes a folder above its own; each
// is defined in its scene's folder (named beside it), and that scene's header includes this
// one, so its other callers see it there as before.
#pragma once

#include <cstdint>

namespace vyr {

// The field (world/field_map.cpp).
// The current area's map cell of object slot 0..9 (pick-ups, doors, event points) becomes
// `code`.
void RewriteFieldObject(int32_t slot, int32_t code);
// The offset from map pixels to screen pixels, for drawing that follows the map's scroll.
void FieldMapOrigin(int32_t& x, int32_t& y);

// The hub (world/hub.cpp).
// Stops any script; with withArrival reloads the place records, loads the place's picture
// and starts its arrival script. Always repaints the background, recounts the people and
// lists and returns to the icon menu.
void EnterPlace(int32_t place, bool withArrival);
// Picture n of the picture pack (data segment 3) becomes the place picture.
void LoadPlacePicture(int32_t picture);
// The destination and jack-in lists and the people of the shown place, again.
void RecountHubTargets();

// The sub-scenes (subscenes/shop.cpp, chip_trader.cpp, item_tuner.cpp).
// Prepares shop `shop` before the scene switches to it.
void OpenShop(int32_t shop);
// Prepares the trader with reward table `table` (0..2; table 1 takes ten chips for one, the
// others three) before the scene switches to it.
void OpenChipTrader(int32_t table);
// Back to the item tuner's opening state before the scene switches to it.
void ResetItemTuner();

// The network menu (network/network_menu.cpp).
// Entry from the hub: the entry dialogue, with page 0's background painted.
void OpenNetworkMenu();

}  // namespace vyr
