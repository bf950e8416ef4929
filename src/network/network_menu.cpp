// The network menu's frame: the battle start of a series, the ranking screen of the page, the
// entry dialogue and the standing page, and the message window. The other pages, the page
// backgrounds and the score breakdown are in network_menu_pages.cpp.
#include "network/network_menu.h"

#include <algorithm>
#include <fmt/format.h>

#include "world/field.h"
#include "world/hub.h"
#include "scripts/message_window.h"
#include "network/network_menu_internal.h"
#include "scripts/scripts.h"
#include "online/online_state.h"
#include "online/ranking_requests.h"
#include "online/ranking_screen.h"
#include "resources/game_state.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/process.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"

namespace vyr {

NetworkMenuRecord NetMenu;

void ResetNetworkMenu() {
  NetMenu = NetworkMenuRecord{};
}

namespace {

constexpr int32_t kFlashSteps = 8;
constexpr int32_t kAnswerRegistered = 1;
constexpr int32_t kAnswerVersionRefused = 120;
constexpr int32_t kAnswerMaintenance = 150;
constexpr int32_t kSaveSoundEffect = 12;
constexpr int32_t kMenuSheet = 44;
constexpr int32_t kCursorFrame = 33;
constexpr int32_t kBlueNote = 0xFFD89878;

int32_t& Word(int32_t w) {
  return Store.ScratchpadHeader[size_t(w)];
}

// The answer of a choice: LEFT and RIGHT pick while it is open, A confirms.
bool ChoseYes() {
  return Scene.ChoiceMode == 1;
}

// On A: consumes the key and says the step acts this frame.
bool OnA() {
  if (Input.KeyEvent != KEY_A) return false;
  Input.KeyEvent = 0;
  return true;
}

void Say(int32_t number, int32_t source) {
  NetMenu.NetMessage = number;
  NetMenu.NetMessageSource = source;
}

// Page p of the service's message: three 30-byte lines, each up to its first zero byte.
void LoadServicePage(int32_t page) {
  const int32_t p = std::clamp(page, 0, kMaxServiceMessagePages - 1);
  for (int32_t line = 0; line < 3; ++line) {
    const auto begin = Ranking.ServiceMessage.begin() + kServiceMessagePageBytes * p + 30 * line;
    const auto end = std::find(begin, begin + 30, uint8_t{0});
    Messages.MessageLines[size_t(line)].assign(begin, end);
  }
  Messages.RevealCount = 0;
  // The next fetch from a table must not take these lines for its cached ones.
  Messages.LastMessageNumber = -1;
}

// The new ranking month begins with a fresh standing, once its battle file is in.
void CheckMonth() {
  const int32_t service = Word(kServiceYearWord) * 100 + Word(kServiceMonthWord);
  const int32_t ranking = Word(kRankYearWord) * 100 + Word(kRankMonthWord);
  if (service != ranking) {
    DownloadRankData(Word(kServiceMonthWord));
    if (TaskStatus() != 0) {
      Say(160, kNetSystemSource);
      Scene.ChoiceMode = 1;
      NetMenu.NetStep = 1;
      return;
    }
    StartRankingMonth();
  }
  Say(142, kNetSystemSource);
  NetMenu.NetStep = 3;
}

void Register() {
  RegisterPlayer();
  switch (TaskStatus()) {
    case kAnswerRegistered:
      CheckMonth();
      break;
    case kAnswerVersionRefused:
      Say(7, kNetSystem2Source);
      Scene.ChoiceMode = 1;
      NetMenu.NetStep = 9;
      break;
    case kAnswerMaintenance:
      Say(8, kNetSystem2Source);
      NetMenu.NetStep = 5;
      break;
    case kAnswerMessage:
      NetMenu.ServicePage = 0;
      Say(0, kNetServiceSource);
      NetMenu.NetStep = 5;
      break;
    default:
      Say(9, kNetSystem2Source);
      NetMenu.NetStep = 8;
      break;
  }
  FlushHeader();
  Scene.DialogueState = 1;
}

void EntryPage() {
  ScreenGraphics.colour() = uint32_t(kBlueNote);
  ScreenGraphics.FillRect(31, 26, 176, 40);
  PaintEntryPage();
  switch (NetMenu.NetStep) {
    case 0:
      Scene.DialogueState = 1;
      if (OnA()) {
        Say(11, kNetSystem2Source);
        Scene.ChoiceMode = 1;
        NetMenu.NetStep = 1;
      }
      break;
    case 1:
      if (!OnA()) break;
      if (ChoseYes()) {
        Scene.DialogueState = 0;
        Say(141, kNetSystemSource);
        NetMenu.NetStep = 2;
      } else {
        Say(143, kNetSystemSource);
        NetMenu.NetStep = 4;
      }
      Scene.ChoiceMode = 0;
      break;
    case 2:
      Register();
      break;
    case 3:
      if (OnA()) {
        NetMenu.NetStep = 0;
        ShowPage(kNetPageStanding);
      }
      break;
    case 4:
      if (OnA()) {
        Say(144, kNetSystemSource);
        NetMenu.NetStep = 5;
      }
      break;
    case 5:
      if (!OnA()) break;
      if (NetMenu.NetMessageSource == kNetServiceSource &&
          NetMenu.ServicePage + 1 <
              std::min(Ranking.ServiceMessagePages, kMaxServiceMessagePages)) {
        ++NetMenu.ServicePage;
        break;
      }
      LeaveToHub();
      break;
    case 8:
      if (OnA()) {
        Say(160, kNetSystemSource);
        Scene.ChoiceMode = 1;
        NetMenu.NetStep = 1;
      }
      break;
    case 9:
      if (!OnA()) break;
      if (ChoseYes()) {
        Say(16, kNetSystem2Source);
        Scene.ChoiceMode = 1;
        NetMenu.NetStep = 13;
      } else {
        Say(15, kNetSystem2Source);
        Scene.ChoiceMode = 0;
        NetMenu.NetStep = 10;
      }
      break;
    case 10:
      // This version may no longer use the service: the game closes as the message says.
      if (OnA()) EndProcess(1);
      break;
    case 13:
      if (!OnA()) break;
      if (ChoseYes()) {
        SaveGame(false);
        PlaySoundEffect(kSaveSoundEffect);
        Say(17, kNetSystem2Source);
        NetMenu.NetStep = 14;
      } else {
        Say(15, kNetSystem2Source);
        NetMenu.NetStep = 10;
      }
      Scene.ChoiceMode = 0;
      break;
    case 14:
      if (OnA()) {
        Say(15, kNetSystem2Source);
        NetMenu.NetStep = 10;
      }
      break;
    default:
      break;
  }
}

// The ten battles are fought from wave row 1, encounters 0..9 of the ranking tables.
void StartRankingSeries() {
  auto& row = World.WaveTable[kRankingWaveRow];
  row.fill(0);
  for (int32_t k = 0; k < kRankingSeriesLength; ++k) row[size_t(k)] = k;
  Player.HP = Player.MaxHP;
  LoadRankData();
  ScriptRequests.TransitionCountdown = 1;
  ScriptRequests.PendingEncounter = row[0];
  RankingSeries.SeriesResultPending = 1;
  RankingSeries.RankingBattle = 1;
  NetMenu.NetCursor = 0;
  NetMenu.NetStep = -1;
}

// Nothing but the encounter flash runs until it hands over to the battle.
void BattleFlash() {
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  int32_t& countdown = ScriptRequests.TransitionCountdown;
  DrawBattleWipe(std::min(countdown, kFlashSteps));
  if (++countdown <= kFlashSteps) return;
  ClearSeriesTotals();
  BattleRequestRecord request;
  request.Pending = true;
  request.Encounter = ScriptRequests.PendingEncounter;
  request.WaveRow = kRankingWaveRow;
  request.WaveIndex = 1;
  SceneRequests.BattleRequest = request;
  Scene.ReturnMode = kModeNetworkMenu;
  Scene.GameMode = kModeBattle;
  --countdown;
  Input.KeyEvent = 0;
}

void SendRecord() {
  RegisterScore(
      Chips.Folder[size_t(std::clamp(Chips.FolderIndex, 0, kFolderRecordCount - 1))].Entries);
  if (TaskStatus() == 1) {
    NetMenu.NetStep = 0;
    NetMenu.NetCursor = 0;
    ShowPage(kNetPageTopTen);
    Scene.ReturnMode = kModeLocationHub;
    FlushHeader();
    SaveGame(false);
    return;
  }
  Say(160, kNetSystemSource);
  Scene.ChoiceMode = 1;
  Scene.DialogueState = 1;
  NetMenu.NetStep = 4;
}

void BackFromSeries() {
  // A series always ends with the battle clearing the ranking flag; still set, the battle
  // could not be set up and nothing was fought, so there is no score to show.
  const bool fought = RankingSeries.RankingBattle == 0;
  RankingSeries.RankingBattle = 0;
  // The menu has the series' result now: a deletion in a later ordinary battle is a game over
  // again, not the end of a series.
  RankingSeries.SeriesResultPending = 0;
  if (NetMenu.NetCursor == 0 && fought) {
    NetMenu.NetStep = 0;
    ShowPage(kNetPageScore);
    // The breakdown is drawn over the screen, which still shows the standing drawn this frame:
    // its background goes on first.
    ScreenGraphics.DrawImage(Canvases[0], 0, 0);
    DrawRankingScreen(kNetPageScore);
    return;
  }
  Say(149, kNetSystemSource);
  Scene.ChoiceMode = 1;
  Scene.DialogueState = 1;
  ShowPage(kNetPageStanding);
  NetMenu.NetStep = 3;
}

void StandingPage() {
  DrawNumber(Word(kBestScoreWord), 130, 52, 48, 1, 1);
  NetMenu.NetPortrait = kNoPortrait;
  switch (NetMenu.NetStep) {
    case 0: {
      DrawFrame(kMenuSheet, kCursorFrame, 40 + 18 * NetMenu.NetCursor, 108 + 20 * NetMenu.NetCursor,
                false);
      Scene.DialogueState = 0;
      const uint32_t key = Input.KeyEvent;
      if (key == KEY_UP || key == KEY_DOWN) {
        NetMenu.NetCursor = 1 - NetMenu.NetCursor;
      } else if (key == KEY_A) {
        Say(NetMenu.NetCursor == 0 ? 147 : 153, kNetSystemSource);
        NetMenu.NetStep = NetMenu.NetCursor == 0 ? 1 : 4;
        Scene.ChoiceMode = 1;
        Scene.DialogueState = 1;
      } else if (key == KEY_SELECT) {
        Ranking.RankedFolder = Ranking.RegisteredFolder;
        NetMenu.FolderScroll = 0;
        NetMenu.NetCursor = -1;
        NetMenu.NetStep = 0;
        ShowPage(kNetPageFolder);
      } else if (key == KEY_B) {
        Input.KeyEvent = 0;
        return LeaveToHub();
      }
      if (key != 0) Input.KeyEvent = 0;
      if (NetMenu.NetPage == kNetPageStanding && NetMenu.NetStep == 0)
        Say(145 + NetMenu.NetCursor, kNetSystemSource);
      break;
    }
    case 1:
    case 3:
      NetMenu.NetPortrait = 26;
      if (!OnA()) break;
      if (ChoseYes()) {
        Say(148, kNetSystemSource);
        NetMenu.NetStep = 2;
      } else {
        NetMenu.NetCursor = 0;
        Scene.DialogueState = 0;
        NetMenu.NetStep = 0;
        Say(145, kNetSystemSource);
      }
      Scene.ChoiceMode = 0;
      break;
    case 2:
      if (OnA()) StartRankingSeries();
      break;
    case 4:
      if (!OnA()) break;
      if (ChoseYes()) {
        Say(154, kNetSystemSource);
        NetMenu.NetStep = 5;
      } else {
        NetMenu.NetStep = 0;
        Say(145 + NetMenu.NetCursor, kNetSystemSource);
      }
      Scene.DialogueState = 0;
      Scene.ChoiceMode = 0;
      break;
    case 5:
      SendRecord();
      break;
    case -1:
      BackFromSeries();
      break;
    default:
      break;
  }
}

void DrawNetMessage() {
  const int32_t page = NetMenu.NetPage;
  if (page == kNetPageTopTen && NetMenu.NetStep == 0) return;
  if (page != kNetPageEntry && page != kNetPageStanding && page != kNetPageTopTen) return;
  // The series is being fought: the battle's flash owns the screen.
  if (page == kNetPageStanding && NetMenu.NetStep == -1) return;
  const int32_t source = page == kNetPageEntry ? NetMenu.NetMessageSource : kNetSystemSource;
  if (source == kNetServiceSource) {
    LoadServicePage(NetMenu.ServicePage);
  } else if (page == kNetPageEntry && NetMenu.NetStep == 8) {
    FetchMessage(9, fmt::format("{}", TaskStatus()), uint32_t(kNetSystem2Source));
  } else {
    FetchMessage(NetMenu.NetMessage, std::nullopt, uint32_t(source));
  }
  DrawMessageFrame();
  if (page != kNetPageEntry) DrawPortrait(NetMenu.NetPortrait);
  RevealWholeMessage();
  DrawMessageMarks(Scene.ChoiceMode != 0, Scene.ChoiceMode == 0 && Scene.DialogueState != 0);
}

}  // namespace

void StartRankingMonth() {
  Word(kBestScoreWord) = 0;
  Word(kRankYearWord) = Word(kServiceYearWord);
  Word(kRankMonthWord) = Word(kServiceMonthWord);
  Word(kRankPlaceWord) = 0;
}

void LeaveToHub() {
  EnterPlace(Player.CurrentPlace, false);
  Scene.GameMode = kModeLocationHub;
  Scene.DialogueState = 0;
  Input.KeyEvent = 0;
}

void OpenNetworkMenu() {
  Scene.GameMode = kModeNetworkMenu;
  Scene.ReturnMode = kModeLocationHub;
  NetMenu.NetPage = kNetPageEntry;
  NetMenu.NetCursor = 0;
  NetMenu.NetStep = 0;
  NetMenu.ServicePage = 0;
  NetMenu.ScrollRepeat = 0;
  // The handset game marks this header word when the menu opens; nothing reads it.
  StoreHeaderWord(kHeaderBoardVisited, -1);
  Say(10, kNetSystem2Source);
  PaintPageBackground(kNetPageStanding);
}

void NetworkMenuStep() {
  if (ScriptRequests.TransitionCountdown >= 1) return BattleFlash();
  DrawRankingScreen(NetMenu.NetPage);
  const uint32_t scrollKeys = ScrollKeys();
  // A choice that is open takes LEFT and RIGHT on every page.
  if (Scene.ChoiceMode != 0) {
    if (Input.KeyEvent == KEY_LEFT || Input.KeyEvent == KEY_RIGHT) {
      Scene.ChoiceMode = Input.KeyEvent == KEY_LEFT ? 1 : 2;
      Input.KeyEvent = 0;
    }
  }
  switch (NetMenu.NetPage) {
    case kNetPageEntry:
      EntryPage();
      break;
    case kNetPageStanding:
      StandingPage();
      break;
    case kNetPageTopTen:
      TopTenPage();
      break;
    case kNetPageFolder:
      FolderPage(scrollKeys);
      break;
    case kNetPageScore:
      ScorePage();
      break;
    default:
      // A page no step leads to: back to the standing rather than a menu with no way out.
      ShowPage(kNetPageStanding);
      break;
  }
  if (Scene.GameMode == kModeNetworkMenu) DrawNetMessage();
}

}  // namespace vyr
