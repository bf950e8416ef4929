// The ranking state the online requests fill and the network menu shows: the month's top ten,
// the folders on record, the service's message and the ranking battle tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vyr {

inline constexpr int32_t kRankRows = 10;
inline constexpr int32_t kRankFolderSize = 30;
inline constexpr int32_t kRankEncounters = 10;
inline constexpr int32_t kRankFileSize = 240;
inline constexpr int32_t kServiceMessageBytes = 360;
// Three 30-byte lines a page: the 360-byte message holds four pages.
inline constexpr int32_t kServiceMessagePageBytes = 90;
inline constexpr int32_t kMaxServiceMessagePages = 4;

// Header words the online requests read and write.
inline constexpr int32_t kServiceYearWord = 51;
inline constexpr int32_t kServiceMonthWord = 52;
inline constexpr int32_t kBestScoreWord = 54;
inline constexpr int32_t kRankYearWord = 55;
inline constexpr int32_t kRankMonthWord = 56;
inline constexpr int32_t kRankPlaceWord = 57;
inline constexpr int32_t kPlayerNumberWord = 71;
inline constexpr int32_t kInstallationWord1 = 72;  // n1; n2 and n3 follow

// Where the last ranking battle file is kept, relative to the scenario area.
inline constexpr int32_t kRankDataOffset = 37120;

struct RankingRecord {
  std::array<int32_t, kRankRows> RankScores{};
  std::array<std::string, kRankRows> RankNames;  // UTF-8
  std::array<int32_t, kRankRows> RankPlayerIds{};
  std::array<int32_t, kRankFolderSize> RegisteredFolder{};
  std::array<int32_t, kRankFolderSize> RankedFolder{};
  std::array<uint8_t, kServiceMessageBytes> ServiceMessage{};
  int32_t ServiceMessagePages = 0;
  // Per encounter, one word per virus and one per panel row, as the battle set-up reads them.
  std::array<std::array<int32_t, 3>, kRankEncounters> RankVirusTable{};
  std::array<std::array<int32_t, 3>, kRankEncounters> RankPanelTable{};
  int32_t RankFolderRows = 0;
  // The text the network menu shows under the score after a series ("New Record!").
  std::string RankResultText;
  bool operator==(const RankingRecord&) const = default;
};
extern RankingRecord Ranking;
void ResetRanking();

}  // namespace vyr
