// Drawing the ranking screens over the page background that the network menu keeps in canvas 0.
#include "online/ranking_screen.h"

#include <string>

#include <fmt/format.h>

#include "resources/scratchpad.h"
#include "runtime/graphics.h"
#include "runtime/text.h"

namespace vyr {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFF00FFFF;

int32_t HeaderWord(int32_t w) {
  return Store.ScratchpadHeader[size_t(w)];
}

// The colour stays set on ScreenGraphics afterwards, so each call passes its own.
void Text(uint32_t colour, const std::string& text, int32_t x, int32_t y) {
  ScreenGraphics.colour() = colour;
  DrawStringBottom(text, x, y);
}

void RightAligned(uint32_t colour, const std::string& text, int32_t right, int32_t y) {
  Text(colour, text, right - TextWidth(text), y);
}

std::string MonthText() {
  return fmt::format("{}/{}", HeaderWord(kRankYearWord), HeaderWord(kRankMonthWord));
}

void DrawBreakdownLabels() {
  constexpr const char* kLabels[] = {"Delete Time",  "DOUBLE DELETE", "TRIPLE DELETE",
                                     "Times moved",  "Times damaged", "Recovery used",
                                     "Remaining HP%"};
  // The seven rows run from y 61 to 169 in steps of 18; the count must match kLabels.
  for (int32_t i = 0; i < 7; ++i) Text(kWhite, kLabels[i], 23, 61 + 18 * i);
  Text(kYellow, "Total Score", 23, 194);
}

void DrawStanding() {
  RightAligned(kWhite, MonthText(), 205, 41);
  const int32_t place = HeaderWord(kRankPlaceWord);
  // Place 0 means no place yet and is shown as "#--".
  RightAligned(kYellow, place == 0 ? "#--" : fmt::format("#{}", place), 120, 63);
  Text(kWhite, "1: View Folder", 103, 83);
  Text(kWhite, "Join Ranking", 51, 121);
  Text(kWhite, "Update Ranking", 69, 141);
}

// Drawing also recounts RankFolderRows, the number of rows that got a "Folder" label. It restarts
// from 0 here, or it would grow with every redraw.
void DrawTopTen() {
  Text(kYellow, MonthText() + " Monthly Ranking", 6, 38);
  Ranking.RankFolderRows = 0;
  const auto places = RankPlaces(Ranking.RankScores);
  for (int32_t i = 0; i < kRankRows; ++i) {
    const int32_t y = 58 + 14 * i;
    Text(kWhite, fmt::format("#{}", places[i]), 11, y);
    Text(kWhite, Ranking.RankNames[i], 40, y);
    RightAligned(kWhite, fmt::format("{}", Ranking.RankScores[i]), 174, y);
    // The first row gets its label even with a score of 0, so the count is at least 1 after each
    // draw.
    if (i == 0 || Ranking.RankScores[i] > 0) {
      Text(kWhite, "Folder", 189, y);
      ++Ranking.RankFolderRows;
    }
  }
  Text(kYellow, "Your Score", 8, 206);
  RightAligned(kYellow, fmt::format("#{}", HeaderWord(kRankPlaceWord)), 118, 221);
  RightAligned(kYellow, fmt::format("{}", HeaderWord(kBestScoreWord)), 174, 221);
}

}  // namespace

// Scores must come highest first, as each is compared only with the one before it. 500, 500, 300
// gives places 1, 1, 3: a lower score takes its row number, an equal one repeats the place above.
// Ten zeros all share place 1.
std::array<int32_t, kRankRows> RankPlaces(const std::array<int32_t, kRankRows>& scores) {
  std::array<int32_t, kRankRows> places{};
  for (int32_t i = 0; i < kRankRows; ++i)
    places[i] = i == 0 || scores[i] < scores[i - 1] ? i + 1 : places[i - 1];
  return places;
}

void DrawRankingScreen(int32_t kind) {
  // Returns before the background is drawn, which would cover the screen these labels belong on.
  if (kind == 3) {
    DrawBreakdownLabels();
    return;
  }
  // Every other page (the entry dialogue, the folder view) has its background in canvas 0 too.
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  // Kinds other than 1 leave RankFolderRows as the last top-ten drawing set it.
  if (kind == 0) DrawStanding();
  if (kind == 1) DrawTopTen();
}

}  // namespace vyr
