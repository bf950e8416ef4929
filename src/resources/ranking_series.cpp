// The shared record of a ranking series.
#include "resources/ranking_series.h"

namespace vyr {

RankingSeriesRecord RankingSeries;

void ResetRankingSeries() {
  RankingSeries = RankingSeriesRecord{};
}

void ClearSeriesTotals() {
  const int32_t ranking = RankingSeries.RankingBattle;
  const int32_t pending = RankingSeries.SeriesResultPending;
  RankingSeries = RankingSeriesRecord{};
  RankingSeries.RankingBattle = ranking;
  RankingSeries.SeriesResultPending = pending;
}

}  // namespace vyr
