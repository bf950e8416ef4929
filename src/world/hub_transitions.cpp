// The hub's transitions: the black frames of a move, the encounter flash before a script's
// battle, the jack transitions between the hub and the field, the story end, and the
// hand-overs to the sub-scenes.
#include <algorithm>

#include "resources/game_state.h"
#include "world/field.h"
#include "world/hub.h"
#include "world/hub_internal.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "resources/messages.h"
#include "resources/save_record.h"
#include "resources/scratchpad.h"
#include "runtime/clock.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "scripts/scene_calls.h"

namespace vyr {

namespace {

constexpr int32_t kEndingChapter = 8;
constexpr int32_t kEndingSeenWord = 58;
constexpr int32_t kEndingMessage = 163;
constexpr int32_t kSystemSource = 3;
constexpr int32_t kTitleMusic = 0;
constexpr int32_t kScriptBattleKind = 1;        // a battle an event script asked for
constexpr int32_t kTerminalTraderRequired = 3;  // reward table 0 takes three chips for one

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

// White everywhere but the rectangle (x, y, w, h).
void WhiteAround(int32_t x, int32_t y, int32_t w, int32_t h) {
  Fill(kWhite, 0, 0, 240, y);
  Fill(kWhite, 0, y + h, 240, 240 - y - h);
  Fill(kWhite, 0, y, x, h);
  Fill(kWhite, x + w, y, 240 - x - w, h);
}

// Borders of thickness t closing in from the four edges.
void WhiteBorders(int32_t t) {
  t = std::clamp(t, 0, 120);
  WhiteAround(t, t, 240 - 2 * t, 240 - 2 * t);
}

// The shape of each kind at step s; true when it shows its end state.
bool DrawJackShape(int32_t s, int32_t kind) {
  switch (kind) {
    case kJackLeaveHub: {
      // A white rectangle closes in with the square of the step, then narrows to a line.
      if (s <= 11) {
        WhiteBorders(s * s);
        return false;
      }
      const int32_t k = s - 11;
      const int32_t h = std::max(0, 240 - 8 * k * k);
      Fill(kBlack, 0, 0, 240, 240);
      Fill(kWhite, 0, (240 - h) / 2, 240, h);
      return h == 0;
    }
    case kJackEnterField: {
      // A white frame whose inset shrinks with three times the square of the step.
      const int32_t t = std::max(0, 120 - 3 * s * s);
      WhiteBorders(t);
      return t == 0;
    }
    case kJackEnterHub: {
      // A white line opens out of the dark, then a window grows in it and shows the place.
      if (s <= 6) {
        const int32_t h = std::min(240, 7 * s * s);
        Fill(kBlack, 0, 0, 240, 240);
        Fill(kWhite, 0, (240 - h) / 2, 240, h);
        return false;
      }
      const int32_t k = s - 6;
      const int32_t half = std::min(120, 4 * k * k);
      WhiteAround(120 - half, 120 - half, 2 * half, 2 * half);
      return half == 120;
    }
    case kJackLeaveField: {
      // White curtains close from the sides, then the dark spreads from the middle line.
      if (s <= 8) {
        const int32_t w = std::min(120, 2 * s * s);
        Fill(kWhite, 0, 0, w, 240);
        Fill(kWhite, 240 - w, 0, w, 240);
        return false;
      }
      const int32_t k = s - 8;
      const int32_t h = std::min(240, 10 * k * k);
      Fill(kWhite, 0, 0, 240, 240);
      Fill(kBlack, 0, (240 - h) / 2, 240, h);
      return h == 240;
    }
    default:
      return true;
  }
}

// Blocks until `ms` have passed since the frame began, keeping the window alive.
void WaitSinceFrameBegan(int64_t ms) {
  const int64_t until = Frame.FrameTimeMs + ms;
  while (NowMs() < until) {
    if (AppContext* app = PresentContext()) PumpEvents(*app);
    const int64_t next = std::min(until, NowMs() + 100);
    CurrentClock().IdleUntilNs(next * 1'000'000);
    const int64_t left = next - NowMs();
    if (left > 0) SleepMs(int32_t(left));
  }
}

// The battle sets itself up from the request on its first frame.
void StartScriptBattle() {
  SceneRequests.BattleRequest = TakeScriptBattle(kScriptBattleKind);
  if (Scene.GameMode != kModeBattle) Scene.ReturnMode = Scene.GameMode;
  Scene.GameMode = kModeBattle;
}

}  // namespace

bool JackTransition(int32_t step, int32_t kind) {
  if (!DrawJackShape(step, kind)) return false;
  // Each kind shows its end state twice before it reports finished.
  Hub.JackToggle = !Hub.JackToggle;
  return !Hub.JackToggle;
}

void MoveCountdownFrame() {
  Fill(kBlack, 0, 0, 240, 240);
  if (--Hub.MoveCountdown > 0) return;
  EnterPlace(Player.CurrentPlace, true);
  WaitSinceFrameBegan(1000);
}

void BattleCountdownFrame() {
  DrawHubPlace();
  int32_t& step = ScriptRequests.TransitionCountdown;
  DrawBattleWipe(step);  // the same striped wipe as the field's
  if (++step < 9) return;
  StartScriptBattle();
  step = 8;
}

void JackFrame() {
  DrawHubPlace();
  const int32_t kind = HubShared.HubSubState;
  if (!JackTransition(Hub.JackStep, kind)) {
    ++Hub.JackStep;
    return;
  }
  if (kind != kJackLeaveHub) {
    // Back from the field.
    HubShared.HubSubState = kHubIconMenu;
    Hub.JackStep = 0;
    Hub.HelpState = -1;
    PlayMusic(kHubMusic);
    return;
  }
  Scene.GameMode = kModeField;
  Player.CurrentArea = Hub.JackArea;
  LoadArea(Hub.JackArea, false);
  // The field plays the arrival (kind 1) from the first step.
  HubShared.HubSubState = kJackEnterField;
  Hub.JackStep = 1;
  Hub.JackToggle = false;
  WaitSinceFrameBegan(1000);
  PlayMusic(SceneMusic(kModeField));
}

void ArriveInHubFromField() {
  EnterPlace(Player.CurrentPlace, true);
  Scene.GameMode = kModeLocationHub;
  HubShared.HubSubState = kJackEnterHub;
  Hub.JackStep = 1;
  Hub.JackToggle = false;
}

void OpenSubScene(int32_t mode) {
  Scene.ReturnMode = kModeLocationHub;
  Scene.GameMode = mode;
}

void OpenTerminalEntry(int32_t entry) {
  if (entry == 0) return OpenSubScene(kModeRequestBoard);
  // The terminal place's trader takes reward table 0.
  ScriptRequests.TraderRequired = kTerminalTraderRequired;
  OpenChipTrader(0);
  OpenSubScene(kModeChipTrader);
}

void RunStoryEnd() {
  HubShared.HubSubState = kHubStoryEnd;
  ++Hub.StoryEnds;
  Hub.EndingMessageShown = false;
  if (Progress.ChapterCounter == kEndingChapter && Store.ScratchpadHeader[kEndingSeenWord] == 0) {
    LoadGame();
    Store.ScratchpadHeader[kEndingSeenWord] = 1;
    FlushHeader();
    SaveGame(false);
    FetchMessage(kEndingMessage, std::nullopt, kSystemSource);
    RevealWholeMessage();
    DrawMessageFrame();
    DrawMessage(0);
    Hub.EndingMessageShown = true;
  }
  PresentAndWait(800);
  LoadPlacePicture(kClosingPicture);
  if (PlacePictures.Picture.texture) ScreenGraphics.DrawImage(PlacePictures.Picture, 12, 99);
  PresentAndWait(1500);
  Scene.GameMode = kModeTitle;
  LoadPlacePicture(kTitlePicture);
  PlayMusic(kTitleMusic);
}

}  // namespace vyr
