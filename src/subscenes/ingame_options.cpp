// The in-game options: the Buster MAX mode and the sound level (kept in the scratchpad header
// and written at once), and the four operations that run as dialogues in the message window.
#include "subscenes/ingame_options.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "boot/boot.h"
#include "world/hub.h"
#include "scripts/message_window.h"
#include "subscenes/subscenes.h"
#include "resources/game_state.h"
#include "resources/installers.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scene_state.h"
#include "resources/scratchpad.h"
#include "resources/scratchpad_layout.h"
#include "resources/skill_effects.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/process.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"

namespace vyr {
namespace {

constexpr int32_t kEntryCount = 6;
constexpr int32_t kOpenedFromMenu = 12;
constexpr int32_t kLabelX = 39;
constexpr int32_t kValueX = 158;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFFB4B4B4;
constexpr int32_t kTitlePicture = 20;
constexpr int32_t kSaveFailedMessage = 128;  // the terminal menu's notice of a failed save
constexpr int32_t kSaveFailedStep = 2;       // of the return-to-title dialogue

struct Entry {
  const char* label;
  int32_t y;
  int32_t help;
};
constexpr std::array<Entry, kEntryCount> kEntries = {{
    {"Buster MAX Mode:", 43, 194},
    {"Sound:", 64, 93},
    {"Return to Title Screen", 85, 94},
    {"Save data on server", 106, 71},
    {"Load data from server", 127, 76},
    {"Restart from beginning", 148, 82},
}};
constexpr std::array<const char*, 2> kBusterLabels = {"< Off >", "< On >"};
constexpr std::array<const char*, 4> kSoundLabels = {"< High >", "< Medium >", "< Low >",
                                                     "< Off >"};
// Messages that wait for no key, so they show no more arrow.
constexpr std::array<int32_t, 7> kNoArrowMessages = {24, 63, 69, 74, 80, 86, 96};

// The outcome codes of the server entries.
constexpr int32_t kOutcomeDone = 3;
constexpr int32_t kOutcomeRefused = 120;
constexpr int32_t kOutcomeNotice140 = 140;
constexpr int32_t kOutcomeNotice141 = 141;
constexpr int32_t kOutcomeMaintenance = 150;
// What the entries start from: the code of an exchange that got no answer. An outcome left
// over from an earlier operation is then never taken for this one's.
constexpr int32_t kOutcomeNoAnswer = 200;
constexpr int32_t kRestartInstalling = 7;

bool FromMenu() {
  return Scene.OptionsOpen == kOpenedFromMenu;
}

// Opened from the title (11) every entry can be chosen; from the terminal menu (12) only the
// first three.
int32_t LastSelectable() {
  return Scene.OptionsOpen >= kOpenedFromMenu ? 2 : kEntryCount - 1;
}

void Fetch(int32_t number, uint32_t source, std::optional<std::string> argument = std::nullopt) {
  FetchMessage(number, argument, source);
  Options.ShownMessage = number;
  Options.ShownSource = source;
}

void WriteHeaderWord(int32_t word, int32_t value) {
  Store.ScratchpadHeader[size_t(word)] = value;
  FlushHeader();
}

void SetSoundLevel(int32_t level) {
  SetMasterVolume(level);
  Sound.MasterLevel = level;  // kept even without a mixer, whose absence refuses nothing here
  WriteHeaderWord(kHeaderSoundLevel, level);
}

// RIGHT and A lower the level number (louder wraps to off), LEFT raises it.
void StepSound(int32_t delta) {
  SetSoundLevel(((Sound.MasterLevel + delta) % 4 + 4) % 4);
}

void ToggleBusterMax() {
  Boot.BusterMax = Boot.BusterMax != 0 ? 0 : 1;
  WriteHeaderWord(kHeaderBusterMax, Boot.BusterMax);
}

void CloseDialog() {
  Options.OptionsDialog = 0;
  Scene.ChoiceMode = 0;
}

void CloseScreen() {
  Options.OptionsCursor = 0;
  Scene.OptionsOpen = 0;
}

void ToTitle() {
  CloseDialog();
  CloseScreen();
  LoadPlacePicture(kTitlePicture);
  PlayMusic(0);
  Scene.GameMode = kModeTitle;
}

void OpenDialog(int32_t dialog, int32_t message) {
  Fetch(message, kSystemMessages);
  Options.OptionsDialog = dialog;
  Options.OptionsDialogStep = 0;
}

// Asks a question whose second option is selected first, so A alone cancels.
void Ask(int32_t number, uint32_t source, int32_t step, int32_t choice = 2) {
  Fetch(number, source);
  Scene.ChoiceMode = choice;
  Options.OptionsDialogStep = step;
}

void Show(int32_t number, uint32_t source, int32_t step) {
  Fetch(number, source);
  Scene.ChoiceMode = 0;
  Options.OptionsDialogStep = step;
}

bool TakeA() {
  return TakeSubSceneKey(KEY_A);
}

bool First() {
  return Scene.ChoiceMode == 1;
}

void ShowError(int32_t step) {
  Fetch(9, kServiceMessages, fmt::format("{}", TaskStatus()));
  Options.OptionsDialogStep = step;
}

void EndHeaderOperation() {
  WriteHeaderWord(kHeaderInstalling, 0);
}

void DialogReturnToTitle() {
  if (!TakeA()) return;
  if (Options.OptionsDialogStep == kSaveFailedStep) return CloseDialog();
  if (Options.OptionsDialogStep == 0) {
    if (!First()) return Ask(95, kSystemMessages, 1);
    // A save that did not reach the file is said so, as the menu's own save does, and the
    // player stays: leaving would throw away what was played since the last save.
    if (!SaveGame(false)) return Show(kSaveFailedMessage, kSystemMessages, kSaveFailedStep);
    PlaySoundEffect(kSoundReceived);
    return ToTitle();
  }
  if (!First()) return CloseDialog();
  // The saved game replaces what was played since.
  LoadGame();
  ToTitle();
}

void DialogSaveOnServer() {
  switch (Options.OptionsDialogStep) {
    case 0:
      if (TakeA()) Ask(73, kSystemMessages, 1);
      return;
    case 1:
      if (!TakeA()) return;
      if (First()) return Show(74, kSystemMessages, 2);
      return CloseDialog();
    case 2: {
      TaskStatus() = kOutcomeNoAnswer;
      LoadGame();
      SaveGame(true);
      if (OptionsService.SaveExchange) OptionsService.SaveExchange();
      Progress.MusicNumber = 0;
      switch (TaskStatus()) {
        case kOutcomeDone:
          EndHeaderOperation();
          return Show(75, kSystemMessages, 7);
        case kOutcomeRefused:
          return Ask(7, kServiceMessages, 8, 1);
        case kOutcomeNotice141:
          Show(191, kSystemMessages, 3);
          return EndHeaderOperation();
        case kOutcomeMaintenance:
          return Show(8, kServiceMessages, 3);
        default:
          return ShowError(4);
      }
    }
    case 3:
      if (TakeA()) CloseDialog();
      return;
    case 4:
      if (TakeA()) Ask(18, kServiceMessages, 5, 1);
      return;
    case 5:
      if (!TakeA()) return;
      if (First()) return Show(74, kSystemMessages, 2);
      return CloseDialog();
    case 6:
      if (TakeA()) EndProcess(0);
      return;
    case 7:
      if (TakeA()) {
        Fetch(188, kSystemMessages, "0");
        Options.OptionsDialogStep = 3;
      }
      return;
    case 8:
      if (TakeA()) Show(15, kServiceMessages, 6);
      return;
    default:
      return CloseDialog();
  }
}

// The received game is in the game state; it is saved and the content it names installed.
void RestoreReceivedGame() {
  SaveGame(false);
  TaskStatus() = 0;
  if (Progress.CurrentRequest > 0) BuildRequestBoard();
  if (TaskStatus() == 0) InstallScenario(1);
  if (TaskStatus() == 0) InstallScenario(Progress.ChapterCounter);
  if (TaskStatus() == 0) InstallRequest(Progress.CurrentRequest);
  LoadGame();
  SaveGame(false);
  TaskStatus() = 0;
  Progress.MusicNumber = 0;
  LoadPlaceData();
  EndHeaderOperation();
}

void DialogLoadFromServer() {
  switch (Options.OptionsDialogStep) {
    case 0:
      if (TakeA()) Ask(78, kSystemMessages, 1);
      return;
    case 1:
      if (!TakeA()) return;
      if (First()) return Ask(79, kSystemMessages, 2);
      return CloseDialog();
    case 2:
      if (!TakeA()) return;
      if (First()) return Show(80, kSystemMessages, 3);
      return CloseDialog();
    case 3:
      // Without a copy from the service nothing here touches the save: the outcome stays the
      // no-answer code and the error with its retry question follows.
      TaskStatus() = kOutcomeNoAnswer;
      if (OptionsService.LoadExchange) OptionsService.LoadExchange();
      switch (TaskStatus()) {
        case kOutcomeDone:
          RestoreReceivedGame();
          return Show(81, kSystemMessages, 8);
        case kOutcomeRefused:
          return Ask(7, kServiceMessages, 9, 1);
        case kOutcomeNotice140:
          Show(192, kSystemMessages, 4);
          return EndHeaderOperation();
        case kOutcomeNotice141:
          Show(191, kSystemMessages, 4);
          return EndHeaderOperation();
        case kOutcomeMaintenance:
          return Show(8, kServiceMessages, 4);
        default:
          return ShowError(5);
      }
    case 4:
      if (TakeA()) CloseDialog();
      return;
    case 5:
      if (TakeA()) Ask(18, kServiceMessages, 6, 1);
      return;
    case 6:
      if (!TakeA()) return;
      if (First()) return Show(80, kSystemMessages, 3);
      return CloseDialog();
    case 7:
      if (TakeA()) EndProcess(0);
      return;
    case 8:
      if (TakeA()) {
        Fetch(189, kSystemMessages, "0");
        Options.OptionsDialogStep = 4;
      }
      return;
    case 9:
      if (TakeA()) Show(15, kServiceMessages, 7);
      return;
    default:
      return CloseDialog();
  }
}

// A new game in place of the saved one, with the first chapter's opening still to run.
void RestartGame() {
  Progress.PlaceFlags[0] = 0;
  Player.CurrentPlace = 0;
  Skills.SkillCounts.fill(0);
  PutNewGameState();
  SaveGame(false);
  LoadGame();
  LoadPlaceData();
  Progress.ChapterCounter = 1;
  Progress.ChapterMarker = -1;
  Progress.MusicNumber = 0;
  EndHeaderOperation();
}

void DialogRestart() {
  switch (Options.OptionsDialogStep) {
    case 0:
      if (TakeA()) Ask(84, kSystemMessages, 1);
      return;
    case 1:
      if (!TakeA()) return;
      if (First()) return Ask(85, kSystemMessages, 2);
      return CloseDialog();
    case 2:
      if (!TakeA()) return;
      if (First()) return Show(86, kSystemMessages, 3);
      return CloseDialog();
    case 3:
      WriteHeaderWord(kHeaderInstalling, kRestartInstalling);
      InstallScenario(1);
      if (TaskStatus() != 0) return Show(88, kSystemMessages, 5);
      RestartGame();
      return Show(87, kSystemMessages, 4);
    case 4:
      if (TakeA()) CloseDialog();
      return;
    case 5:
      if (TakeA()) Ask(18, kServiceMessages, 6, 1);
      return;
    case 6:
      if (!TakeA()) return;
      if (First()) return Show(86, kSystemMessages, 3);
      return Show(98, kSystemMessages, 7);
    case 7:
      if (TakeA()) EndProcess(1);
      return;
    default:
      return CloseDialog();
  }
}

void RunDialog() {
  if (Scene.ChoiceMode != 0) {
    if (TakeSubSceneKey(KEY_LEFT)) Scene.ChoiceMode = 1;
    if (TakeSubSceneKey(KEY_RIGHT)) Scene.ChoiceMode = 2;
  }
  switch (Options.OptionsDialog) {
    case 1:
      return DialogReturnToTitle();
    case 2:
      return DialogSaveOnServer();
    case 3:
      return DialogLoadFromServer();
    case 4:
      return DialogRestart();
    default:
      return CloseDialog();
  }
}

void PaintBackground() {
  DrawFrame(kSpriteSheetUi, 0, 0, 0, true);
  DrawFrame(kSpriteSheetUi, 90, 8, 8, true);
  Graphics& canvas = CanvasGraphics[0];
  canvas.colour() = 0xFFD89878;
  canvas.FillRect(4, 20, 232, 136);
  canvas.colour() = kWhite;
  canvas.FillRect(2, 162, 236, 76);
}

void EntryKeys() {
  const int32_t cursor = Options.OptionsCursor;
  switch (Input.KeyEvent) {
    case KEY_RIGHT:
    case KEY_LEFT: {
      const int32_t delta = Input.KeyEvent == KEY_RIGHT ? -1 : 1;
      Input.KeyEvent = 0;
      if (cursor == 1) StepSound(delta);
      if (cursor == 0) ToggleBusterMax();
      return;
    }
    case KEY_UP:
      Input.KeyEvent = 0;
      Options.OptionsCursor = cursor == 0 ? LastSelectable() : cursor - 1;
      return;
    case KEY_DOWN:
      Input.KeyEvent = 0;
      Options.OptionsCursor = cursor >= LastSelectable() ? 0 : cursor + 1;
      return;
    default:
      return;
  }
}

// B and A on the entry list. False when the screen closed into the terminal menu, which
// draws the frame itself.
bool EntryActions() {
  if (Input.KeyEvent == KEY_B) {
    Input.KeyEvent = 0;
    if (FromMenu()) {
      Fetch(5 + Options.MenuCursor, kSystemMessages, fmt::format("{}", Player.FullEnergy));
      CloseScreen();
      Options.MenuRepaint = true;
      return false;
    }
    CloseScreen();
    return true;
  }
  if (Input.KeyEvent != KEY_A) return true;
  Input.KeyEvent = 0;
  switch (Options.OptionsCursor) {
    case 0:
      ToggleBusterMax();
      break;
    case 1:
      StepSound(-1);
      break;
    case 2:
      if (!FromMenu()) {
        CloseScreen();
        break;
      }
      OpenDialog(1, 97);
      Scene.ChoiceMode = 1;
      break;
    case 3:
      OpenDialog(2, 72);
      break;
    case 4:
      OpenDialog(3, 77);
      break;
    case 5:
      OpenDialog(4, 83);
      break;
    default:
      break;
  }
  return true;
}

void DrawScreen() {
  ScreenGraphics.DrawImage(Canvases[0], 0, 0);
  ScreenGraphics.colour() = kWhite;
  for (const Entry& e : kEntries) DrawStringBottom(e.label, kLabelX, e.y);
  if (FromMenu()) {
    ScreenGraphics.colour() = kGrey;
    for (size_t k = 3; k < kEntries.size(); ++k) {
      DrawStringBottom(kEntries[k].label, kLabelX, kEntries[k].y);
    }
  }
  ScreenGraphics.colour() = kWhite;
  DrawStringBottom(kBusterLabels[size_t(Boot.BusterMax != 0)], kValueX, kEntries[0].y);
  DrawStringBottom(kSoundLabels[size_t(Sound.MasterLevel & 3)], kValueX, kEntries[1].y);
  if (Options.OptionsDialog == 0) {
    DrawFrame(kSpriteSheetUi, kArrowFrame, 15 + (Frame.FrameCounter / 2) % 3,
              27 + 21 * Options.OptionsCursor, false);
  }
  RevealWholeMessage();
  const bool arrow = Options.OptionsDialog != 0 && Scene.ChoiceMode == 0 &&
                     std::find(kNoArrowMessages.begin(), kNoArrowMessages.end(),
                               Options.ShownMessage) == kNoArrowMessages.end();
  DrawMessageFrame();
  DrawMessageMarks(Scene.ChoiceMode != 0, arrow);
}

}  // namespace

void OptionsStep() {
  if (Scene.OptionsOpen < 10) {
    PaintBackground();
    Options.OptionsCursor = 0;
    Scene.OptionsOpen += 10;
  }
  if (Options.OptionsDialog != 0) {
    RunDialog();
  } else {
    EntryKeys();
    Fetch(kEntries[size_t(Options.OptionsCursor)].help, kSystemMessages);
    if (!EntryActions()) return;
  }
  DrawScreen();
}

}  // namespace vyr
