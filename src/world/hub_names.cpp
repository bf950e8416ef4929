// The names the hub shows: the place-name table and the computer-name table of the jack-in
// lists, both the game's own texts.
#include <array>

#include "resources/game_state.h"
#include "world/hub.h"

namespace vyr {

namespace {

// Turns place and computer numbers into the text the hub draws, with a name's position in its
// table as its number, so that an entry put in the middle renumbers the ones after it.
constexpr std::array<const char*, kPlaceCount> kPlaceNames = {
    "My Room",     "Kitchen",      "Maple Street", "Harbor Park", "Net Cafe",
    "School Gate", "Classroom",    "Science Lab",  "Town Hall",   "Central Station",
    "Stadium",     "Office Tower", "City Library", "Clinic",      "Old Factory",
    "Market Lane", "Bay Bridge",   "Observatory",  "Rooftop",     "Metro Line",
};

// The array has kComputerNameCount elements however many names are listed, and an element without
// a name would be a null pointer that passes the range check below.
constexpr std::array<const char*, kComputerNameCount> kComputerNames = {
    "My PC",          "Television",      "Microwave",     "Phone",          "Game Console",
    "Fridge",         "Stereo",          "Door Lock",     "School PC",      "Smart Board",
    "Lab Server",     "Vending Machine", "Traffic Light", "Station Gate",   "Ticket Machine",
    "Scoreboard",     "Office Server",   "Library PC",    "Clinic Monitor", "Factory Robot",
    "Bridge Control", "Telescope",       "Weather Vane",  "Metro Signal",   "Town Server",
    "Plaza Kiosk",    "Arcade Cabinet",  "Dish Antenna",  "Chip Trader",    "Request BBS",
};

}  // namespace

// A number outside the table, such as -1, gives an empty string.
const char* PlaceName(int32_t place) {
  return place >= 0 && place < kPlaceCount ? kPlaceNames[size_t(place)] : "";
}

const char* ComputerName(int32_t computer) {
  return computer >= 0 && computer < kComputerNameCount ? kComputerNames[size_t(computer)] : "";
}

}  // namespace vyr
