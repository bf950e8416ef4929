// The network menu's part of --dump-state: its page and step, the message it shows, the
// ranking series' flags and totals, and the score of the last series.
#include <nlohmann/json.hpp>

#include "network/network_menu.h"
#include "host/state_dump_parts.h"
#include "resources/game_state.h"
#include "resources/ranking_series.h"
#include "online/online_state.h"
#include "resources/scratchpad.h"

namespace vyr {

void DumpNetwork(nlohmann::json& j) {
  j["NetworkPage"] = NetMenu.NetPage;
  j["NetworkStep"] = NetMenu.NetStep;
  j["NetworkCursor"] = NetMenu.NetCursor;
  j["NetworkFolderScroll"] = NetMenu.FolderScroll;
  j["NetworkMessage"] = NetMenu.NetMessage;
  j["NetworkMessageSource"] = NetMenu.NetMessageSource;
  j["NetworkPortrait"] = NetMenu.NetPortrait;
  j["RankingBattle"] = RankingSeries.RankingBattle;
  j["SeriesResultPending"] = RankingSeries.SeriesResultPending;
  j["SeriesTotals"] = {RankingSeries.SeriesDeleteTime,    RankingSeries.SeriesDoubleDeletes,
                       RankingSeries.SeriesTripleDeletes, RankingSeries.SeriesMoves,
                       RankingSeries.SeriesDamaged,       RankingSeries.SeriesRecoveries,
                       RankingSeries.SeriesHpPercent};
  j["SeriesScore"] = Progress.SeriesScore;
  j["BestScore"] = Store.ScratchpadHeader[kBestScoreWord];
  j["RankingMonth"] = {Store.ScratchpadHeader[kRankYearWord],
                       Store.ScratchpadHeader[kRankMonthWord]};
  j["ServiceMonth"] = {Store.ScratchpadHeader[kServiceYearWord],
                       Store.ScratchpadHeader[kServiceMonthWord]};
  j["RankPlace"] = Store.ScratchpadHeader[kRankPlaceWord];
}

}  // namespace vyr
