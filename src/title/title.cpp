// The title scene: its menu, badges, chapter update dialogue and ending dialogue.
#include "title/title.h"

#include <fmt/format.h>

#include "config/settings_overlay.h"
#include "resources/game_state.h"
#include "world/hub.h"
#include "subscenes/ingame_options.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "resources/scene_state.h"
#include "title/title_art.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "runtime/colours.h"
#include "runtime/dialog.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "runtime/sound.h"
#include "runtime/text.h"

namespace vyr {

TitleRecord Title;

void ResetTitle() {
  Title = TitleRecord{};
}

namespace {

constexpr int32_t kSystemSource = 3;
constexpr int32_t kUpdateSource = 10;

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

void Centred(std::string_view text, int32_t y) {
  DrawStringBottom(text, (240 - TextWidth(text)) / 2, y);
}

// The A key, consumed.
bool TakeA() {
  if (Input.KeyEvent != KEY_A) return false;
  Input.KeyEvent = 0;
  return true;
}

void Fetch(int32_t number, int32_t source) {
  FetchMessage(number, std::nullopt, uint32_t(source));
}

// The message of step `step`, fetched when the step is entered.
void Show(int32_t step, int32_t number, int32_t source,
          const std::optional<std::string>& argument = std::nullopt) {
  if (Title.FetchedStep == step) return;
  Title.FetchedStep = step;
  FetchMessage(number, argument, uint32_t(source));
}

// The "please wait" message of a step whose next step saves or installs in one blocking
// frame: this frame's picture stays on screen during the wait, so it shows the whole text
// rather than the first bytes of its typing.
void ShowBeforeBlocking(int32_t step, int32_t number, int32_t source) {
  Show(step, number, source);
  RevealWholeMessage();
}

// A fetch made by an action for the step it leads to.
void FetchFor(int32_t step, int32_t number, int32_t source) {
  Fetch(number, source);
  Title.FetchedStep = step;
}

bool UpdateOffered() {
  return Progress.ChapterCounter < kLastChapter &&
         (Progress.ChapterMarker == 1 || Progress.ChapterMarker == 2);
}

// Messages that wait for no key show no page arrow.
bool WaitsForKey(int32_t message) {
  for (int32_t m : {24, 63, 69, 75, 81, 87, 96}) {
    if (message == m) return false;
  }
  return true;
}

void DrawDialogueWindow(bool choiceAnswered) {
  const bool choice = Scene.ChoiceMode != 0;
  DrawMessageMarks(choice, !choice && !choiceAnswered && WaitsForKey(Messages.LastMessageNumber));
}

// A two-way choice answered with A: the first option unless the second was selected.
bool AnswerChoice(int32_t first, int32_t second, bool& answered) {
  if (!TakeA()) return false;
  const bool accept = Scene.ChoiceMode == 1;
  Title.TitleStep = accept ? first : second;
  Scene.ChoiceMode = 0;
  answered = true;
  return true;
}

void EndDialogueOnA() {
  if (TakeA()) Scene.DialogueState = 0;
}

void StepOnA(int32_t next) {
  if (TakeA()) Title.TitleStep = next;
}

// One step of the title dialogue. Returns true when a choice was answered this frame.
bool RunDialogueStep() {
  bool answered = false;
  switch (Title.TitleStep) {
    case 0:
      Show(0, 41, kSystemSource);
      AnswerChoice(1, 8, answered);
      break;
    case 1:
      ShowBeforeBlocking(1, 96, kSystemSource);
      Title.TitleStep = 2;
      break;
    case 2:
      TaskStatus() = 0;
      Title.TitleStep = 3;
      Progress.ChapterMarker = 2;
      Progress.MusicNumber = SceneMusic(Scene.ReturnMode);
      SaveGame(false);
      Progress.MusicNumber = 0;
      break;
    case 3:
      Show(3, 46, kSystemSource);
      if (TakeA()) {
        FetchFor(4, 0, kUpdateSource);
        Scene.ChoiceMode = 1;
        Title.TitleStep = 4;
      }
      break;
    case 4:
      // There is no chapter after the last: the update is answered as declined.
      if (Progress.ChapterCounter >= kLastChapter && Scene.ChoiceMode == 1) Scene.ChoiceMode = 2;
      AnswerChoice(5, 13, answered);
      break;
    case 5:
      ShowBeforeBlocking(5, 3, kUpdateSource);
      Title.TitleStep = 6;
      break;
    case 6:
      Title.TitleStep = InstallNextChapter() ? 7 : 15;
      break;
    case 7:
      Show(7, 2, kUpdateSource);
      if (TakeA()) {
        Title.TitleCursor = 0;
        Scene.DialogueState = 0;
      }
      break;
    case 8:
      Show(8, 42, kSystemSource);
      StepOnA(9);
      break;
    case 9:
      Show(9, 43, kSystemSource);
      EndDialogueOnA();
      break;
    case 10:
      Show(10, 44, kSystemSource, Scene.SharedText);
      StepOnA(11);
      break;
    case 11:
      Show(11, 45, kSystemSource);
      EndDialogueOnA();
      break;
    case 12:
      Show(12, 70, kSystemSource);
      EndDialogueOnA();
      break;
    case 13:
      Show(13, 1, kUpdateSource);
      EndDialogueOnA();
      break;
    case 14:
      Show(14, 99, kSystemSource);
      StepOnA(8);
      break;
    case 15:
      Show(15, 88, kSystemSource);
      if (TakeA()) {
        FetchFor(16, 18, kUpdateSource);
        Scene.ChoiceMode = 1;
        Title.TitleStep = 16;
      }
      break;
    case 16:
      Show(16, 18, kUpdateSource);
      if (Progress.ChapterCounter >= kLastChapter && Scene.ChoiceMode == 1) Scene.ChoiceMode = 2;
      AnswerChoice(5, 17, answered);
      break;
    case 17:
      Show(17, 98, kSystemSource);
      if (TakeA()) EndProcess(1);
      break;
    case 18:
      Show(18, 161, kSystemSource);
      if (TakeA()) EndProcess(1);
      break;
    default:
      // A step no dialogue has: close the window rather than show nothing forever.
      LogWarnOnce("title-step",
                  fmt::format("Title dialogue step {} does not exist", Title.TitleStep));
      Title.TitleStep = 0;
      Scene.DialogueState = 0;
      break;
  }
  return answered;
}

void OpenUpdateQuestion() {
  Scene.DialogueState = 1;
  Scene.ChoiceMode = 1;
  Title.TitleCursor = 0;
  Title.TitleStep = 4;
  FetchFor(4, 0, kUpdateSource);
}

void RunEndingDialogue() {
  Fill(kBlack, 0, 0, 240, 240);
  Fill(kWhite, 2, 162, 236, 76);
  switch (Title.TitleCursor) {
    case 0:
      Show(100, 50, kSystemSource);
      if (TakeA()) Title.TitleCursor = 1;
      break;
    case 1:
      Progress.MusicNumber = 3;
      SaveGame(false);
      PlaySoundEffect(12);
      Progress.MusicNumber = 0;
      Title.TitleCursor = 2;
      break;
    default:
      Show(102, 51, kSystemSource);
      if (TakeA()) {
        HubShared.HubSubState = 0;
        if (Progress.ChapterCounter >= kLastChapter) {
          // After the last chapter there is nothing to offer: the player declined.
          Scene.DialogueState = 1;
          Scene.ChoiceMode = 0;
          Title.TitleCursor = 0;
          Title.TitleStep = 13;
          Title.FetchedStep = -1;
        } else {
          OpenUpdateQuestion();
        }
      }
      break;
  }
  DrawDialogueWindow(false);
}

void RunMenu() {
  const int32_t last = TitleLastLine();
  switch (Input.KeyEvent) {
    case KEY_B:
      Input.KeyEvent = 0;
      if (AskOkCancel("Confirm", "Do you want to exit the game?")) EndProcess(0);
      break;
    case KEY_DOWN:
      Input.KeyEvent = 0;
      Title.TitleCursor = Title.TitleCursor >= last ? 0 : Title.TitleCursor + 1;
      break;
    case KEY_UP:
      Input.KeyEvent = 0;
      Title.TitleCursor = Title.TitleCursor <= 0 ? last : Title.TitleCursor - 1;
      break;
    default:
      break;
  }
  ScreenGraphics.colour() = kBlack;
  DrawStringBottom(fmt::format("Ch.{}", Progress.ChapterCounter), 180, 151);
  Centred("START GAME", 186);
  Centred("OPTIONS", 201);
  Centred("OPEN WEBSITE", 216);
  if (UpdateOffered()) Centred(fmt::format("UPDATE TO CH.{}", Progress.ChapterCounter + 1), 231);
  for (int32_t k = 0; k < 6; ++k) {
    if (Store.ScratchpadHeader[size_t(kHeaderEndingMarker + k)] != 0) DrawTitleBadge(k);
  }
  DrawTitleCursor(60 + (Frame.FrameCounter / 2) % 3, 170 + 15 * Title.TitleCursor);
  if (!TakeA()) return;
  switch (Title.TitleCursor) {
    case 0:
      ContinueGame();
      break;
    case 1:
      Scene.OptionsOpen = 1;
      break;
    case 3:
      if (UpdateOffered()) OpenUpdateQuestion();
      break;
    default:
      break;  // "OPEN WEBSITE" opens nothing
  }
}

void DrawHint() {
  if (Title.HintFrames == 0) return;
  DrawOverlayHint("Press F1 for PC options.");
  Title.HintFrames -= 1;
}

}  // namespace

int32_t TitleLastLine() {
  return Progress.ChapterCounter < kLastChapter && Progress.ChapterMarker > 0 ? 3 : 2;
}

void RunTitleFrame(AppContext&) {
  if (Scene.OptionsOpen != 0) {
    OptionsStep();
    // Options that close in their own step hand this frame back to the title.
    if (Scene.OptionsOpen != 0) {
      DrawHint();
      return;
    }
  }
  if (HubShared.HubSubState == kHubSubStateEnding) {
    RunEndingDialogue();
    DrawHint();
    return;
  }
  Fill(kWhite, 0, 0, 240, 240);
  const int32_t x = Frame.FrameCounter % 26;
  const uint32_t red = uint32_t(x < 14 ? 10 * x + 125 : 385 - 10 * x) & 0xFF;
  Fill(kBlack | red, 112, 32, 54, 20);
  Fill(kBlack | red, 64, 53, 95, 75);
  DrawTitlePictures();
  if (Scene.DialogueState == 0) {
    Title.FetchedStep = -1;
    RunMenu();
  } else {
    Fill(kBlack, 0, 160, 240, 80);
    Fill(kWhite, 2, 162, 236, 76);
    if (Scene.ChoiceMode != 0) {
      if (Input.KeyEvent == KEY_LEFT) {
        Scene.ChoiceMode = 1;
        Input.KeyEvent = 0;
      } else if (Input.KeyEvent == KEY_RIGHT) {
        Scene.ChoiceMode = 2;
        Input.KeyEvent = 0;
      }
    }
    const bool answered = RunDialogueStep();
    DrawDialogueWindow(answered);
  }
  DrawHint();
}

}  // namespace vyr
