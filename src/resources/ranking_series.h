// A ranking series as the network menu and the battle share it: the flags that mark a series
// under way and the totals the battle adds after each won encounter, which the menu scores.
#pragma once

#include <cstdint>

namespace vyr {

// The wave-table row a ranking series is fought from, and its length.
inline constexpr int32_t kRankingWaveRow = 1;
inline constexpr int32_t kRankingSeriesLength = 10;

struct RankingSeriesRecord {
  // Set by the network menu when it starts a series; the battle plays its encounters from the
  // ranking tables while it is set and clears it when the series ends either way.
  int32_t RankingBattle = 0;
  // Set when the series starts and after each won encounter: a deletion then ends the series
  // (back to the network menu) instead of the game.
  int32_t SeriesResultPending = 0;
  // The totals of the series; the battle adds to them, the network menu zeroes and scores them.
  int32_t SeriesDeleteTime = 0;  // 1/300 s
  int32_t SeriesDoubleDeletes = 0;
  int32_t SeriesTripleDeletes = 0;
  int32_t SeriesMoves = 0;
  int32_t SeriesDamaged = 0;
  int32_t SeriesRecoveries = 0;
  int32_t SeriesHpPercent = 0;
  bool operator==(const RankingSeriesRecord&) const = default;
};
extern RankingSeriesRecord RankingSeries;

void ResetRankingSeries();
// The seven totals back to 0 before the first encounter of a series.
void ClearSeriesTotals();

}  // namespace vyr
