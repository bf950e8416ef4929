// The network menu's page backgrounds, the top ten, the folder view and the score breakdown.
#include <algorithm>

#include "scripts/message_window.h"
#include "network/network_menu.h"
#include "network/network_menu_internal.h"
#include "online/online_state.h"
#include "online/ranking_requests.h"
#include "online/ranking_screen.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/pack_rules.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

#include <fmt/format.h>

namespace vyr {
namespace {

// Colour words as the screen takes them: 0xAABBGGRR.
constexpr uint32_t kPanelBlue = 0xFFD89878;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kPanelPale = 0xFFF8E0C8;
constexpr uint32_t kPanelDark = 0xFFC07060;
constexpr uint32_t kYellow = 0xFF00FFFF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kDimText = 0xFFE8C0A8;  // a paler tone of the panel blue
constexpr int32_t kMenuSheet = 44;
constexpr int32_t kCursorFrame = 33;
constexpr int32_t kScrollMarkFrame = 34;
constexpr int32_t kElementFrame = 25;
constexpr int32_t kMemoryFrame = 17;
constexpr int32_t kChipIconSheet = 4;
constexpr uint32_t kScrollMask = KEY_UP | KEY_DOWN | KEY_L | KEY_R;

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  Graphics& g = CanvasGraphics[0];
  g.colour() = colour;
  g.FillRect(x, y, w, h);
}

// The frame every page shares: a blue ground with a dark title band and a dark panel in a white
// border, on which the pages' white and yellow text reads.
void PaintFrame() {
  Fill(kPanelBlue, 0, 0, 240, 240);
  Fill(kPanelDark, 0, 0, 240, 24);
  Fill(kWhite, 2, 26, 236, 132);
  Fill(kPanelDark, 4, 28, 232, 128);
}

void DrawRightAligned(const std::string& text, int32_t right, int32_t y, uint32_t colour) {
  ScreenGraphics.colour() = colour;
  DrawStringBottom(text, right - TextWidth(text), y);
}

int32_t Word(int32_t w) {
  return Store.ScratchpadHeader[size_t(w)];
}

}  // namespace

void PaintPageBackground(int32_t page) {
  PaintFrame();
  switch (page) {
    case kNetPageStanding:
      // The standing's score box and the box of the two choices.
      Fill(kPanelBlue, 20, 44, 200, 26);
      Fill(kWhite, 36, 102, 168, 46);
      Fill(kPanelBlue, 38, 104, 164, 42);
      break;
    case kNetPageTopTen:
      // The list's ten rows reach below the shared panel, which grows to hold them.
      Fill(kWhite, 2, 26, 236, 166);
      Fill(kPanelDark, 4, 28, 232, 162);
      Fill(kPanelPale, 4, 44, 232, 1);
      break;
    case kNetPageFolder:
      // The owner's name is drawn in dark colours on a pale band; a pale scroll track right of
      // the rows' memory sizes, which end at x 206 (the demo's scroll mark sits on it).
      Fill(kPanelPale, 30, 22, 170, 18);
      Fill(kPanelPale, 208, 40, 10, 112);
      Fill(0xFF000000, 0, 160, 240, 80);
      Fill(kWhite, 2, 162, 236, 76);
      break;
    case kNetPageScore:
      // The seven lines reach below the shared panel, which grows to hold them.
      Fill(kWhite, 2, 26, 236, 152);
      Fill(kPanelDark, 4, 28, 232, 148);
      Fill(kPanelDark, 4, 180, 232, 20);
      break;
    default:
      break;
  }
}

void PaintEntryPage() {
  // The plate the entry dialogue draws over the standing's month and place, which are not
  // known before the service has answered.
  constexpr int32_t kPlateX = 31, kPlateW = 176;
  const auto centred = [&](const std::string& text, int32_t y, uint32_t colour) {
    ScreenGraphics.colour() = colour;
    DrawStringBottom(text, kPlateX + (kPlateW - TextWidth(text)) / 2, y);
  };
  centred("Monthly Ranking", 43, kYellow);
  const int32_t year = Word(kRankYearWord);
  centred(year > 0 ? fmt::format("{}/{}  Best {}", year, Word(kRankMonthWord), Word(kBestScoreWord))
                   : std::string("Not registered yet"),
          61, kWhite);
  // The standing page's choices where it will show them, without a cursor yet.
  ScreenGraphics.colour() = kDimText;
  DrawStringBottom("Join Ranking", 51, 121);
  DrawStringBottom("Update Ranking", 69, 141);
}

void ShowPage(int32_t page) {
  NetMenu.NetPage = page;
  PaintPageBackground(page);
  if (page != kNetPageFolder) return;
  NetMenu.NetPortrait = kFolderViewPortrait;
  if (NetMenu.NetCursor < 0) {
    FetchMessage(151, std::nullopt, uint32_t(kNetSystemSource));
  } else {
    FetchMessage(156, fmt::format("{}/{}", Word(kRankYearWord), Word(kRankMonthWord)),
                 uint32_t(kNetSystemSource));
  }
}

uint32_t ScrollKeys() {
  const uint32_t held = Input.HeldKeys & kScrollMask;
  if (held == 0) {
    NetMenu.ScrollRepeat = 0;
  } else {
    ++NetMenu.ScrollRepeat;
  }
  // The first held frame acts, the next three pause, then every held frame acts.
  const bool repeat = NetMenu.ScrollRepeat == 1 || NetMenu.ScrollRepeat >= 5;
  return (Input.KeyEvent & kScrollMask) | (repeat ? held : 0);
}

void TopTenPage() {
  NetMenu.NetPortrait = kNoPortrait;
  DrawFrame(kMenuSheet, kCursorFrame, 180, 45 + 14 * NetMenu.NetCursor, false);
  const int32_t rows = std::max(1, Ranking.RankFolderRows);
  switch (NetMenu.NetStep) {
    case 0: {
      const uint32_t key = Input.KeyEvent;
      if (key == KEY_UP) {
        NetMenu.NetCursor = NetMenu.NetCursor <= 0 ? rows - 1 : NetMenu.NetCursor - 1;
      } else if (key == KEY_DOWN) {
        NetMenu.NetCursor = NetMenu.NetCursor >= rows - 1 ? 0 : NetMenu.NetCursor + 1;
      } else if (key == KEY_A) {
        NetMenu.NetMessage = 155;
        Scene.ChoiceMode = 1;
        NetMenu.NetPortrait = 6;
        NetMenu.NetStep = 1;
      } else if (key == KEY_B) {
        NetMenu.NetCursor = 0;
        ShowPage(kNetPageStanding);
      }
      if (key != 0) Input.KeyEvent = 0;
      break;
    }
    case 1:
      NetMenu.NetPortrait = 6;
      if (Input.KeyEvent != KEY_A) break;
      Input.KeyEvent = 0;
      if (Scene.ChoiceMode == 1) {
        NetMenu.NetMessage = 96;
        NetMenu.NetStep = 2;
      } else {
        Scene.DialogueState = 0;
        NetMenu.NetStep = 0;
      }
      Scene.ChoiceMode = 0;
      break;
    case 2:
      FetchRankedFolder(std::clamp(NetMenu.NetCursor, 0, kRankRows - 1));
      if (TaskStatus() == 1) {
        NetMenu.NetStep = 0;
        NetMenu.FolderScroll = 0;
        ShowPage(kNetPageFolder);
      } else {
        NetMenu.NetMessage = 160;
        Scene.ChoiceMode = 1;
        Scene.DialogueState = 1;
        NetMenu.NetStep = 1;
      }
      break;
    case 3:
      if (Input.KeyEvent == KEY_A) {
        Input.KeyEvent = 0;
        LeaveToHub();
      }
      break;
    default:
      break;
  }
}

void FolderPage(uint32_t keys) {
  const std::string owner = NetMenu.NetCursor < 0
                                ? std::string("My Folder")
                                : Ranking.RankNames[size_t(std::min(NetMenu.NetCursor, 9))];
  ScreenGraphics.colour() = 0xFF512820;
  DrawStringBottom(owner, 37, 36);
  ScreenGraphics.colour() = 0xFF8A5044;
  DrawStringBottom(owner, 36, 36);
  DrawFrame(kMenuSheet, kScrollMarkFrame, 201, 43 + 4 * NetMenu.FolderScroll, false);
  for (int32_t k = 0; k < 6; ++k) {
    const int32_t y = 70 + 15 * k;
    const int32_t entry = Ranking.RankedFolder[size_t(NetMenu.FolderScroll + k)];
    // A folder from the service may name entries this game does not have: an empty row.
    if (entry <= 0 || entry >= kRankFolderEntryLimit) continue;
    const int32_t word = Chips.ChipEntryTable[size_t(entry)];
    const int32_t chip = word >> 8 & 0xFF;
    const ChipDataRecord& data = BootTables.ChipData[size_t(chip)];
    DrawFrame(kChipIconSheet, chip, 40, y - 14, false);
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom(data.Name, 56, y);
    DrawFrame(kMenuSheet, kElementFrame + data.Element, 155, y - 14, false);
    ScreenGraphics.colour() = kWhite;
    DrawStringBottom(ChipCodeLetter(word & 0xFF), 173, y);
    DrawNumber(data.MemoryNeeded, 182, y - 14, 16, 1, 2);
    DrawFrame(kMenuSheet, kMemoryFrame, 198, y - 14, false);
  }
  DrawPortrait(NetMenu.NetPortrait);
  DrawMessage(1);

  int32_t scroll = NetMenu.FolderScroll;
  if (keys & KEY_UP) scroll -= 1;
  if (keys & KEY_DOWN) scroll += 1;
  if (keys & KEY_L) scroll -= 7;
  if (keys & KEY_R) scroll += 7;
  NetMenu.FolderScroll = std::clamp(scroll, 0, kMaxFolderScroll);
  if (Input.KeyEvent & kScrollMask) Input.KeyEvent = 0;
  if (Input.KeyEvent != KEY_B) return;
  Input.KeyEvent = 0;
  NetMenu.NetStep = 0;
  if (NetMenu.NetCursor >= 0) return ShowPage(kNetPageTopTen);
  NetMenu.NetCursor = 0;
  ShowPage(kNetPageStanding);
}

void ScorePage() {
  if (NetMenu.NetStep == 0) {
    PresentAndWait(300);
    Progress.SeriesScore = 0;
    const auto lines = ScoreSeries(RankingSeries);
    for (int32_t i = 0; i < kSeriesScoreLines; ++i) {
      const int32_t y = 61 + 18 * i;
      DrawRightAligned(lines[size_t(i)].Shown, 170, y, kWhite);
      DrawRightAligned(fmt::format("{}", lines[size_t(i)].Points), 225, y, kWhite);
      Progress.SeriesScore += lines[size_t(i)].Points;
      PresentAndWait(200);
    }
    PresentAndWait(300);
    DrawRightAligned(fmt::format("{}", Progress.SeriesScore), 225, 194, kYellow);
    if (Progress.SeriesScore > Word(kBestScoreWord)) {
      Ranking.RankResultText.clear();
      AppendNewRecord();
      DrawRightAligned(Ranking.RankResultText, 180, 194, kRed);
    }
    NetMenu.NetStep = 1;
    return;
  }
  if (Input.KeyEvent != KEY_A) return;
  Input.KeyEvent = 0;
  NetMenu.NetStep = 0;
  ShowPage(kNetPageStanding);
  Scene.ReturnMode = kModeLocationHub;
  if (Progress.SeriesScore > Word(kBestScoreWord)) {
    const auto& folder =
        Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, kFolderRecordCount - 1))].Entries;
    std::copy(folder.begin(), folder.end(), Ranking.RegisteredFolder.begin());
    Store.ScratchpadHeader[kBestScoreWord] = Progress.SeriesScore;
    Store.ScratchpadHeader[kRankPlaceWord] = 0;
    FlushHeader();
    NetMenu.NetMessage = 150;
    Scene.ChoiceMode = 1;
    Scene.DialogueState = 1;
    NetMenu.NetStep = 4;
  }
  PlayMusic(3);
  SaveGame(false);
}

}  // namespace vyr
