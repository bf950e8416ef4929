// The request board: the requests on offer, their three description pages, accepting one
// (installing its scripts and messages) and giving up the one in progress.
#include "subscenes/request_board.h"

#include <algorithm>
#include <optional>
#include <string>

#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "subscenes/subscenes.h"
#include "resources/game_state.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/scratchpad_layout.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/sjis.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

// Phases of the board's dialogue (kept in the message store, whose board marker sets 100).
enum Phase : int32_t {
  kOpening = 0,
  kClosing = 1,
  kAccepted = 2,
  kList = 3,
  kPage2 = 4,
  kPage3 = 5,
  kLastPage = 6,
  kAcceptQuestion = 8,
  kInProgress = 9,
  kReviewQuestion = 10,
  kBeforeGiveUp = 11,
  kGiveUpQuestion = 12,
  kCurrentPage1 = 13,
  kCurrentPage3 = 15,
  kRebuildPending = -1,
  kRebuild = -2,
  kInstallPending = -3,
  kInstall = -4,
  kInstallFailed = -5,
  kRetryQuestion = -6,
  kNotRetried = -7,
};

constexpr int32_t kEntryBytes = 300;
constexpr int32_t kTitleBytes = 30;
constexpr uint32_t kTitleYellow = 0xFF00F0FF;
constexpr uint32_t kRowColour = 0xFFFFFFFF;
constexpr int32_t kCurrentMarkFrame = 127;
constexpr int32_t kRequestInstalling = 2;
constexpr int32_t kAcceptMessage = 4;  // of the service messages

int32_t& PhaseWord() {
  return Messages.BoardPhase;
}

// Sets the phase before fetching, so a page that opens with the board marker overrides it.
void Say(int32_t number, int32_t phase, uint32_t source = kSystemMessages, int32_t choice = 0) {
  PhaseWord() = phase;
  Scene.ChoiceMode = choice;
  Scene.DialogueState = phase == kList ? 0 : 1;
  FetchMessage(number, std::nullopt, source);
}

void ToList() {
  Say(54, kList);
}

// Entry k's three pages are messages 3k, 3k + 1 and 3k + 2 of the board's table.
void ShowPage(int32_t entry, int32_t page, int32_t phase) {
  Say(3 * entry + page, phase, kBoardMessages);
}

void RebuildTitles() {
  const int64_t base =
      int64_t(Store.ScratchpadHeader[kHeaderScenarioBase]) + kRequestBoardRegion.Offset;
  for (int32_t k = 0; k < kRequestBoardSize; ++k) {
    std::string raw;
    for (int32_t b = 0; b < kTitleBytes; ++b) {
      const int64_t at = base + int64_t(k) * kEntryBytes + b;
      if (at < 0 || at >= int64_t(Store.Scratchpad.size())) break;
      const uint8_t c = Store.Scratchpad[size_t(at)];
      if (c == 0) break;
      raw.push_back(char(c));
    }
    Board.Titles[size_t(k)] = SjisToUtf8(std::string_view(raw));
  }
}

int32_t Count() {
  return std::clamp(Progress.RequestBoardCount, 0, kRequestBoardSize);
}

// The board row of the request in progress, -1 when it is not on the board.
int32_t CurrentRow() {
  if (Progress.CurrentRequest <= 0) return -1;
  for (int32_t k = 0; k < Count(); ++k) {
    if (Progress.RequestBoardIds[size_t(k)] == Progress.CurrentRequest) return k;
  }
  return -1;
}

// Builds the board and shows the list, or the notice that nothing is on offer.
void OpenList() {
  BuildRequestBoard();
  if (Count() > 0) {
    RebuildTitles();
    Board.List = ListCursor{};
    ToList();
  } else {
    Say(66, kClosing);
  }
}

void Install() {
  const int32_t id = Progress.RequestBoardIds[size_t(std::clamp(Board.List.Cursor, 0, 9))];
  if (id <= 0) return Say(58, kInstallFailed);
  TaskStatus() = 0;
  Store.ScratchpadHeader[kHeaderInstalling] = kRequestInstalling;
  Store.ScratchpadHeader[kHeaderRequestId] = id;
  FlushHeader();
  // The install and the save that names the request reach the file together or not at all.
  const bool done = InstallAndSave([id] { InstallRequest(id); },
                                   [id] {
                                     Progress.CurrentRequest = id;
                                     Progress.RequestCompleted = 0;
                                     return SaveGame(false);
                                   });
  if (!done) return Say(58, kInstallFailed);
  Say(68, kAccepted);
  Store.ScratchpadHeader[kHeaderInstalling] = 0;
  FlushHeader();
}

void GiveUp() {
  FlushHeader();
  ClearRequestState();
  Progress.RequestCompleted = 0;
  Progress.CurrentRequest = 0;
  SaveGame(false);
  FlushHeader();
  Say(64, kAccepted);
}

void Leave() {
  Board.Entered = false;
  PhaseWord() = 0;
  Scene.ChoiceMode = 0;
  Scene.DialogueState = 0;
  ReturnFromSubScene();
}

// A on a complete message, by phase.
void ActOnA() {
  const int32_t phase = PhaseWord();
  const bool first = Scene.ChoiceMode == 1;
  const int32_t cursor = Board.List.Cursor;
  switch (phase) {
    case kOpening:
      return first ? Say(69, kRebuildPending) : Say(57, kClosing);
    case kClosing:
      return Leave();
    case kAccepted:
      return ToList();
    case kList:
      if (Count() == 0) return;
      if (cursor == CurrentRow()) return Say(60, kReviewQuestion, kSystemMessages, 1);
      return ShowPage(cursor, 0, kPage2);
    case kPage2:
    case kPage3:
      return ShowPage(cursor, phase - kList, phase + 1);
    case kLastPage:
    case kLastPage + 1:
      return Say(kAcceptMessage, kAcceptQuestion, kServiceMessages, 1);
    case kAcceptQuestion:
      if (!first) return ToList();
      if (Progress.CurrentRequest <= 0 || Progress.RequestCompleted != 0) {
        Say(63, kInstallPending);
        SaveGame(false);
        return;
      }
      return Say(59, kInProgress);
    case kInProgress:
      return Say(60, kReviewQuestion, kSystemMessages, 1);
    case kReviewQuestion:
      if (!first) return Say(61, kBeforeGiveUp);
      if (CurrentRow() < 0) return Say(62, kGiveUpQuestion, kSystemMessages, 1);
      return ShowPage(CurrentRow(), 0, kCurrentPage1);
    case kBeforeGiveUp:
      return Say(62, kGiveUpQuestion, kSystemMessages, 1);
    case kGiveUpQuestion:
      if (!first) return Say(60, kReviewQuestion, kSystemMessages, 1);
      return GiveUp();
    case kInstallFailed:
      return Say(18, kRetryQuestion, kServiceMessages, 1);
    case kRetryQuestion:
      return first ? Say(63, kInstallPending) : Say(98, kNotRetried);
    case kNotRetried:
      return ToList();
    default:
      break;
  }
  // The pages of the request in progress, then the question whether to give it up; a page
  // that opens with the board marker (phase 100) ends the pages and goes back to the list.
  if (phase >= kCurrentPage1 && phase < kCurrentPage3 && CurrentRow() >= 0) {
    return ShowPage(CurrentRow(), phase - kCurrentPage1 + 1, phase + 1);
  }
  if (phase == kCurrentPage3) return Say(62, kGiveUpQuestion, kSystemMessages, 1);
  ToList();
}

void DrawBoard() {
  FillScreen(0xFF000000, 0, 0, 240, 240);
  FillScreen(0xFF503020, 4, 4, 232, 152);
  ScreenGraphics.colour() = kTitleYellow;
  DrawStringBottom("Request BBS", 8, 18);
  const int32_t current = CurrentRow();
  ScreenGraphics.colour() = kRowColour;
  for (int32_t row = 0; row < kListRows; ++row) {
    const int32_t k = Board.List.Page + row;
    if (k >= Count()) break;
    const int32_t y = 36 + 17 * row;
    ScreenGraphics.colour() = kRowColour;
    DrawStringBottom(Board.Titles[size_t(k)], 32, y);
    if (k == current) DrawFrame(kSpriteSheetUi, kCurrentMarkFrame, 210, y - 14, false);
  }
  DrawScrollBar(Board.List, Count(), 228, 32, 112);
  if (PhaseWord() == kList && Count() > 0) {
    DrawListArrow(14, 36 + 17 * (Board.List.Cursor - Board.List.Page) - 14);
  }
}

}  // namespace

void RequestBoardStep() {
  if (!Board.Entered) {
    Board.Entered = true;
    // The handset game marks this header word when the board opens; nothing reads it.
    StoreHeaderWord(kHeaderBoardVisited, -1);
    OpenList();
  }
  DrawBoard();
  if (Scene.DialogueState == 0 && PhaseWord() == kList) ScrollList(Board.List, Count());
  if (Scene.ChoiceMode != 0) {
    if (TakeSubSceneKey(KEY_LEFT)) Scene.ChoiceMode = 1;
    if (TakeSubSceneKey(KEY_RIGHT)) Scene.ChoiceMode = 2;
  }
  // The blocking work runs first and the pending phases advance after it, so the notice that
  // asked for the work ("Checking the board...", "Installing...") is on screen for a whole
  // frame before the work holds the game.
  if (PhaseWord() == kRebuild) OpenList();
  if (PhaseWord() == kInstall) Install();
  if (PhaseWord() == kRebuildPending) PhaseWord() = kRebuild;
  if (PhaseWord() == kInstallPending) PhaseWord() = kInstall;

  DrawMessageFrame();
  // The list's prompt types out; the board's own texts show whole, with their marks. A notice
  // of work about to run waits for no key: it has no arrow, and A or B pressed then is spent
  // rather than left to skip the notice that follows the work.
  const bool working = PhaseWord() == kRebuild || PhaseWord() == kInstall;
  const bool complete =
      PhaseWord() == kList
          ? DrawMessage(0)
          : DrawMessageStyleMarks(1, Scene.ChoiceMode != 0, Scene.ChoiceMode == 0 && !working);
  if (working) {
    TakeSubSceneKey(KEY_A);
    TakeSubSceneKey(KEY_B);
    return;
  }
  if (TakeSubSceneKey(KEY_A)) {
    if (!complete) return RevealWholeMessage();
    return ActOnA();
  }
  if (TakeSubSceneKey(KEY_B)) {
    if (!complete) return RevealWholeMessage();
    const int32_t phase = PhaseWord();
    if (phase == kOpening || phase == kClosing || phase == kList) return Leave();
    ToList();
  }
}

}  // namespace vyr
