// The names of the field's 69 cyber areas, shown in the field's HUD.
#include <array>

#include "world/field.h"

namespace vyr {

namespace {

// Maps an area number to the text the HUD shows. The position in the table is the area number, so
// 0 gives "Home Terminal" and 68 gives "The Last Gate", and AreaName is the way in from other
// files. Reordering entries renames areas, and a list shorter than kAreaCount would still compile
// but leave null pointers, which cannot be turned into strings.
constexpr std::array<const char*, kAreaCount> kAreaNames = {
    "Home Terminal",  "Kitchen Range",    "Bath Heater",     "Toy Robot",       "Class Blackboard",
    "School Server",  "Library Index",    "Vending Row",     "Signal Box",      "Tram Controller",
    "Clock Tower",    "Harbor Crane",     "Lantern Way 1",   "Lantern Way 2",   "Lantern Way 3",
    "Copper Gate",    "Copper Market 1",  "Copper Market 2", "Copper Market 3", "Tidal Relay",
    "Tidal Deep 1",   "Tidal Deep 2",     "Tidal Deep 3",    "Orchard Node",    "Orchard Rows 1",
    "Orchard Rows 2", "Orchard Rows 3",   "Ember Link",      "Ember Vault 1",   "Ember Vault 2",
    "Ember Vault 3",  "Glass Hub",        "Glass Stair 1",   "Glass Stair 2",   "Glass Stair 3",
    "Quarry Port",    "Quarry Shaft 1",   "Quarry Shaft 2",  "Quarry Shaft 3",  "Beacon Park",
    "Stadium Board",  "Office Mainframe", "Station Gates",   "Ferry Console",   "Weather Mast",
    "Power Plant",    "Water Works",      "Museum Archive",  "Hospital Ward",   "City Hall",
    "Broadcast Room", "Research Lab",     "Satellite Dish",  "Old Backbone 1",  "Old Backbone 2",
    "Old Backbone 3", "Silent Sector 1",  "Silent Sector 2", "Silent Sector 3", "Lost Cache",
    "Mirror Maze",    "Static Field",     "Null Garden",     "Core Approach",   "Core Ring",
    "Core Spire",     "Core Heart",       "Echo Vault",      "The Last Gate",
};

}  // namespace

std::string AreaName(int32_t area) {
  // The range test comes before the cast because a negative area would become a huge index; -1
  // gives an empty string instead.
  if (area < 0 || area >= kAreaCount) return std::string();
  return kAreaNames[size_t(area)];
}

}  // namespace vyr
