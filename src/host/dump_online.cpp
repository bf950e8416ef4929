// The online part of --dump-state: the ranking records and where the service is.
#include <nlohmann/json.hpp>

#include "config/online_settings.h"
#include "host/online_panel.h"
#include "host/state_dump_parts.h"
#include "online/online_state.h"

namespace vyr {

// Writes the ranking records as they are held in memory, then the address of the service and the
// state of the connection test. The address comes from the online settings, not from the ranking
// data.
void DumpOnline(nlohmann::json& j) {
  j["RankScores"] = Ranking.RankScores;
  j["RankNames"] = Ranking.RankNames;
  j["RankPlayerIds"] = Ranking.RankPlayerIds;
  j["RegisteredFolder"] = Ranking.RegisteredFolder;
  j["RankedFolder"] = Ranking.RankedFolder;
  j["ServiceMessagePages"] = Ranking.ServiceMessagePages;
  j["RankVirusTable"] = Ranking.RankVirusTable;
  j["RankPanelTable"] = Ranking.RankPanelTable;
  j["RankFolderRows"] = Ranking.RankFolderRows;
  j["ServiceBaseUrl"] = OnlineSettings.ServiceBaseUrl;
  // Both values are asked for at dump time, so Running tells whether a test was still going when
  // the report was read.
  j["ConnectionTest"] = {{"Running", ConnectionTestRunning()}, {"Report", LastConnectionReport()}};
}

}  // namespace vyr
