// Setting a battle up from an encounter number: the checks of the encounter and its layout,
// then the panels, pools, navi, viruses, rewards and hand size, in the game's order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vyr {

// An encounter in one form for both sources (segment 31/32 or the ranking tables).
struct EncounterSpec {
  std::array<int32_t, 18> Nibbles{};
  struct Slot {
    bool Present = false;
    int32_t Column = 0, Row = 0, Kind = 0, Level = 0;
  };
  std::array<Slot, 3> Viruses{};
};

// Reads and checks encounter `n` (while a ranking series is under way, the ranking encounter
// the scene put in BattleEnvironment).
// False, with the reason in `error`, for a record that cannot be set up.
bool ReadEncounter(int32_t n, EncounterSpec& spec, std::string& error);

// Sets the battle up and enters it (GameMode 1). `specialEncounter` is the special (0..11) when
// the field chose one of its special encounters (-1 for any other battle). False (logged,
// nothing changed) when the encounter is refused.
bool SetUpBattle(int32_t n, int32_t specialEncounter = -1);

// The hand size programs give: 5 + first + 2 x second hand-size program, at most 10.
int32_t ProgramHandSize();

}  // namespace vyr
