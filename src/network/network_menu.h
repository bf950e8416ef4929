// The network menu sub-scene: registration with the ranking service, the player's standing,
// the ranking series and its score, sending the month's record and the top ten with folders.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "resources/ranking_series.h"
#include "scripts/scene_calls.h"

namespace vyr {

// Pages of the menu; the page number is also the kind of ranking screen drawn under it.
enum NetworkPage : int32_t {
  kNetPageEntry = -1,
  kNetPageStanding = 0,
  kNetPageTopTen = 1,
  kNetPageFolder = 2,
  kNetPageScore = 3,
};

// Message sources the menu shows: the system table, the second system table and the pages of
// the service's own message.
inline constexpr int32_t kNetSystemSource = 3;
inline constexpr int32_t kNetSystem2Source = 10;
inline constexpr int32_t kNetServiceSource = 12;

// The most a series can score, and the first folder entry the folder view can scroll to.
inline constexpr int32_t kMaxSeriesScore = 140000;
inline constexpr int32_t kMaxFolderScroll = 23;
// The folder view's portrait: the navi, who also asks whether to view a ranked folder. Every way
// into the view sets it; without one the box would be a bare white box lost on the white window.
inline constexpr int32_t kFolderViewPortrait = 6;

struct NetworkMenuRecord {
  int32_t NetPage = kNetPageEntry;
  int32_t NetStep = 0;  // step within the page; -1 on the standing page while a series is fought
  // Standing: 0 join, 1 update (the battle sets 1 when the navi is deleted during a series);
  // top ten: the selected row; folder view: the row whose folder is shown, -1 the player's own.
  int32_t NetCursor = 0;
  int32_t FolderScroll = 0;  // first shown folder entry, 0..23
  int32_t NetMessage = 10;
  int32_t NetMessageSource = kNetSystem2Source;
  int32_t NetPortrait = 31;
  int32_t ServicePage = 0;   // page of the service's message being shown
  int32_t ScrollRepeat = 0;  // held-key repeat counter of the lists
  bool operator==(const NetworkMenuRecord&) const = default;
};
extern NetworkMenuRecord NetMenu;
void ResetNetworkMenu();

// OpenNetworkMenu, the entry from the hub, is declared in scripts/scene_calls.h.

// One frame of the network menu (GameMode 9).
void NetworkMenuStep();

// One line of a series' score breakdown: the value as shown and the points it gives.
struct SeriesScoreLine {
  std::string Shown;
  int32_t Points = 0;
};
inline constexpr int32_t kSeriesScoreLines = 7;
std::array<SeriesScoreLine, kSeriesScoreLines> ScoreSeries(const RankingSeriesRecord& series);
// The sum of the seven points.
int32_t SeriesTotal(const RankingSeriesRecord& series);

}  // namespace vyr
