// The ranking records and their reset.
#include "online/online_state.h"

namespace vyr {

RankingRecord Ranking;

void ResetRanking() {
  Ranking = RankingRecord{};
}

}  // namespace vyr
