// The ranking screens of the network menu: the player's standing, the month's top ten and the
// labels of a series' score breakdown.
#pragma once

#include <array>
#include <cstdint>

#include "online/online_state.h"

namespace vyr {

// Kind 3 draws the score breakdown labels over the screen; every other kind first draws the
// page background from canvas 0, then kind 0 the standing and kind 1 the top ten.
void DrawRankingScreen(int32_t kind);

// The places shown for the top ten: equal scores share the place of the first of them.
std::array<int32_t, kRankRows> RankPlaces(const std::array<int32_t, kRankRows>& scores);

}  // namespace vyr
