// The score of a ranking series: seven totals, each shown as a value and worth points by a
// base and a factor, never below 0 (the whole series scores at most 140000).
#include <algorithm>
#include <fmt/format.h>

#include "network/network_menu.h"

namespace vyr {
namespace {

// A delete time above 99 minutes shows as 99:00:00 and is worth nothing.
constexpr int64_t kMaxDeleteTime = 1782000;
constexpr int32_t kMaxMultiDeletes = 10;
constexpr int32_t kMaxHpPercent = 100;

struct ScoreRule {
  int64_t base;
  int64_t factor;
};
constexpr std::array<ScoreRule, kSeriesScoreLines> kScoreRules = {{
    {30000, -1},     // delete time, in hundredths of a second
    {0, 1000},       // double deletes
    {0, 2500},       // triple deletes
    {20000, -100},   // times moved
    {20000, -1000},  // times damaged
    {10000, -1000},  // recoveries used
    {0, 250},        // remaining HP %
}};

// Wide arithmetic: a total the battle let grow large must not wrap into a high score.
int32_t Points(int32_t line, int64_t value) {
  const ScoreRule& rule = kScoreRules[size_t(line)];
  return int32_t(std::max<int64_t>(0, rule.base + rule.factor * value));
}

// A count shown as a number and scored as it is, capped at `cap` when there is one. Totals
// below 0 cannot come from a battle; they count as 0 rather than earn points.
SeriesScoreLine CountLine(int32_t line, int32_t value, int32_t cap, const char* suffix = "") {
  const int64_t used = std::clamp<int64_t>(value, 0, cap);
  return {fmt::format("{}{}", used, suffix), Points(line, used)};
}

}  // namespace

std::array<SeriesScoreLine, kSeriesScoreLines> ScoreSeries(const RankingSeriesRecord& s) {
  constexpr int32_t kNoCap = INT32_MAX;
  const int64_t t = std::clamp<int64_t>(s.SeriesDeleteTime, 0, kMaxDeleteTime);
  std::array<SeriesScoreLine, kSeriesScoreLines> lines;
  lines[0] = {fmt::format("{:02}:{:02}:{:02}", t / 18000, t / 300 % 60, t / 3 % 100),
              Points(0, t / 3)};
  lines[1] = CountLine(1, s.SeriesDoubleDeletes, kMaxMultiDeletes);
  lines[2] = CountLine(2, s.SeriesTripleDeletes, kMaxMultiDeletes);
  lines[3] = CountLine(3, s.SeriesMoves, kNoCap);
  lines[4] = CountLine(4, s.SeriesDamaged, kNoCap);
  lines[5] = CountLine(5, s.SeriesRecoveries, kNoCap);
  lines[6] = CountLine(6, s.SeriesHpPercent, kMaxHpPercent, "%");
  return lines;
}

int32_t SeriesTotal(const RankingSeriesRecord& series) {
  int32_t total = 0;
  for (const SeriesScoreLine& line : ScoreSeries(series)) total += line.Points;
  return total;
}

}  // namespace vyr
