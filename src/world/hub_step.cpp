// The hub's scene step: the place with its people and icons, the scripts that run there, the
// mail notice, the cut-away banner and the keys of the icon menu and its lists.
#include <fmt/format.h>

#include <functional>

#include "resources/game_state.h"
#include "world/hub.h"
#include "world/hub_internal.h"
#include "scripts/message_window.h"
#include "world/scene_flow.h"
#include "resources/scene_state.h"
#include "scripts/scripts.h"
#include "resources/messages.h"
#include "runtime/colours.h"
#include "runtime/frame.h"
#include "runtime/graphics.h"
#include "runtime/input.h"
#include "runtime/keys.h"
#include "runtime/log.h"
#include "runtime/sound.h"
#include "runtime/sprites.h"
#include "runtime/text.h"
#include "scripts/scene_calls.h"

namespace vyr {

namespace {

// Runs one frame of the hub at a time. HubStep gives the frame to a pending move, battle or jack
// transition; otherwise NormalFrame draws the place and then runs a script, the mail notice or the
// keys of the current state, in that order of preference. The state is HubShared.HubSubState,
// while Hub holds the cursors, the lists and a record of the help line last fetched. A handler
// clears Input.KeyEvent when it uses a key, so that one press acts once. Setting Hub.HelpState to
// -1 makes RefreshHelp fetch the line again.
constexpr int32_t kSystemSource = 3;
constexpr int32_t kMarkSheet = 44;
constexpr int32_t kPointerFrame = 33;
constexpr int32_t kMailMarkFrame = 109;
constexpr int32_t kIconCount = 4;
constexpr int32_t kFirstIconImage = 2;  // UiImages 2..5: move, talk, jack in, look
constexpr int32_t kPeopleY = 110;
constexpr int32_t kPointerY = 124;
constexpr int32_t kListX = 56, kListY = 47, kListStep = 22;
constexpr int32_t kMailSound = 14;
constexpr int32_t kJackInSound = 15;
constexpr int32_t kMailPortrait = 6;
constexpr int32_t kHelpFirst = 28;  // icon i's help line is message 28 + i
constexpr int32_t kNoDestinationMessage = 180;
constexpr int32_t kNobodyMessage = 34;
constexpr int32_t kMailMessage = 37;
constexpr int32_t kJackConfirmMessage = 36;
constexpr uint32_t kCursorRed = 0xFF0000FF;
constexpr uint32_t kBannerColour = 0xFF402010;
constexpr uint32_t kListPanel = 0xFFF8F0E8;

int32_t State() {
  return HubShared.HubSubState;
}

void SetState(int32_t state) {
  HubShared.HubSubState = state;
}

bool TakeKey(uint32_t key) {
  if (Input.KeyEvent != key) return false;
  Input.KeyEvent = 0;
  return true;
}

// Adding count before the second remainder brings negatives into range: Wrap(-1, 4) is (-1 + 4) %
// 4 = 3. An empty list gives 0, which is no valid index there, so callers check the count first.
int32_t Wrap(int32_t value, int32_t count) {
  return count <= 0 ? 0 : (value % count + count) % count;
}

void Fill(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  ScreenGraphics.colour() = colour;
  ScreenGraphics.FillRect(x, y, w, h);
}

void Outline(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  Fill(colour, x, y, w, 1);
  Fill(colour, x, y + h - 1, w, 1);
  Fill(colour, x, y, 1, h);
  Fill(colour, x + w - 1, y, 1, h);
}

// Alternates between 0 and 1, three counts each: counter 4 gives 1 - 0 = 1, and counter 7 gives 2
// - 1 * 2 = 0.
int32_t Bounce() {
  const int32_t f = Frame.FrameCounter;
  return f / 3 - (f / 6) * 2;
}

// The message a state shows in the window while the player chooses.
int32_t StateMessage(int32_t state) {
  switch (state) {
    case kHubIconMenu:
      return kHelpFirst + Hub.IconCursor;
    case kHubDestinations:
      return 32;
    case kHubTalk:
      return 33;
    case kHubJackIn:
      return 35;
    default:
      return -1;  // the confirmation and the reward keep the message that was fetched
  }
}

// Fetches the state's message when the state or the icon changed since the last fetch.
void RefreshHelp() {
  // The icon counts only in the icon menu; elsewhere -1 keeps cursor moves in a list from fetching
  // the same message again.
  const int32_t cursor = State() == kHubIconMenu ? Hub.IconCursor : -1;
  if (Hub.HelpState == State() && Hub.HelpCursor == cursor) return;
  Hub.HelpState = State();
  Hub.HelpCursor = cursor;
  const int32_t message = StateMessage(State());
  if (message >= 0) FetchMessage(message, std::nullopt, kSystemSource);
}

// A notice in place of the help line, kept until the state or the icon changes.
void Notice(int32_t message) {
  FetchMessage(message, std::nullopt, kSystemSource);
  // Marks the current state and icon as served, so the next RefreshHelp returns early and leaves
  // the notice in the window.
  Hub.HelpState = State();
  Hub.HelpCursor = State() == kHubIconMenu ? Hub.IconCursor : -1;
}

void DrawIcons(bool withCursor) {
  for (int32_t i = 0; i < kIconCount; ++i) {
    const Image& icon = Images.UiImages[size_t(kFirstIconImage + i)];
    if (icon.texture) ScreenGraphics.DrawImage(icon, 26 + 49 * i, 9);
  }
  // The outline sits one pixel outside the icon's left edge: icon 2 is drawn at x 26 + 98 = 124
  // and its outline at 123.
  if (withCursor) Outline(kCursorRed, 25 + 49 * Hub.IconCursor, 8 + Bounce(), 39, 31);
}

void DrawPlaceName(int32_t y, bool top) {
  ScreenGraphics.colour() = kWhite;
  if (top)
    DrawStringTop(PlaceName(Hub.ShownPlace), 100, y);
  else
    DrawStringBottom(PlaceName(Hub.ShownPlace), 100, y);
}

// The black rectangle is one pixel larger than the panel on each side, and what stays visible of
// it is the border. Three rows make it 22 * 3 + 8 = 74 pixels high, with the names at y 47, 69 and
// 91.
void DrawList(int32_t count, const std::function<const char*(int32_t)>& name) {
  if (count <= 0) return;
  Fill(kBlack, 42, 28, 158, kListStep * count + 8);
  Fill(kListPanel, 43, 29, 156, kListStep * count + 6);
  ScreenGraphics.colour() = kBlack;
  for (int32_t row = 0; row < count; ++row)
    DrawStringBottom(name(row), kListX, kListY + kListStep * row);
  DrawFrame(kMarkSheet, kPointerFrame, 44 + (Frame.FrameCounter / 2) % 3,
            kListY + kListStep * Hub.ListCursor - 13, false);
}

void DrawCutAwayBanner() {
  const int32_t place = ScriptRequests.CutAwayPlace;
  if (place == -1) return;
  Fill(kBlack, 0, 0, 240, 24);
  Fill(kBannerColour, 0, 1, 240, 22);
  ScreenGraphics.colour() = kWhite;
  const char* name = PlaceName(place);
  DrawStringTop(name, (240 - TextWidth(name)) / 2, 5);
}

void DrawWindow(int32_t style) {
  DrawMessageFrame();
  DrawMessage(style);
}

// The mail notice: its own message and mark instead of the icon menu's keys.
void MailNoticeFrame() {
  if (ScriptRequests.MailNoticeFirstFrame) {
    ScriptRequests.MailNoticeFirstFrame = false;
    PlaySoundEffect(kMailSound);
    FetchMessage(kMailMessage, std::nullopt, kSystemSource);
  }
  DrawFrame(kMarkSheet, kMailMarkFrame, 5 + (Frame.FrameCounter / 2) % 3, 5, false);
  DrawMessageFrame();
  DrawPortrait(kMailPortrait);
  // DrawMessage reports whether the whole text is on screen. An A before that reveals the rest,
  // and the notice closes on an A after it.
  const bool complete = DrawMessage(0);
  if (!TakeKey(KEY_A)) return;
  if (complete) {
    ScriptRequests.MailNotice = false;
    Hub.HelpState = -1;
  } else {
    RevealWholeMessage();
  }
}

// What a script asked for when it ended.
void ActOnSceneRequest() {
  const int32_t request = Scene.SceneRequest;
  // Cleared before it is acted on, so that one request is carried out once.
  Scene.SceneRequest = 0;
  switch (request) {
    case 10:
      OpenNetworkMenu();
      return;
    case 4:
      OpenSubScene(kModeShop);
      return;
    case 5:
      OpenSubScene(kModeChipTrader);
      return;
    case 6:
      OpenSubScene(kModeItemTuner);
      return;
    case 3:
      RunStoryEnd();
      return;
    // These requests use the same numbers as the hub's states, so the value is stored as the new
    // state unchanged.
    case kHubIconMenu:
    case kHubDestinations:
    case kHubTalk:
    case kHubRewardShown:
      SetState(request);
      return;
    default:
      LogWarnOnce(fmt::format("hub-request-{}", request),
                  fmt::format("A script ended with request {}, which the hub has no state "
                              "for; back to the icon menu",
                              request));
      SetState(kHubIconMenu);
      return;
  }
}

void IconMenuKeys() {
  switch (Input.KeyEvent) {
    case KEY_RIGHT:
    case KEY_LEFT:
      // LEFT on the first icon gives Wrap(-1, 4) = 3, the last one. The event is cleared after
      // this line because the expression still reads it.
      Hub.IconCursor = Wrap(Hub.IconCursor + (Input.KeyEvent == KEY_RIGHT ? 1 : -1), kIconCount);
      Input.KeyEvent = 0;
      return;
    case KEY_START:
      Input.KeyEvent = 0;
      OpenTerminalMenu();
      return;
    case KEY_A:
      break;
    default:
      return;
  }
  Input.KeyEvent = 0;
  // The three lists share this cursor, so it returns to the first entry before one of them opens.
  Hub.ListCursor = 0;
  switch (Hub.IconCursor) {
    case 0:
      if (Hub.DestinationCount > 0)
        SetState(kHubDestinations);
      else
        Notice(kNoDestinationMessage);
      return;
    case 1:
      if (Hub.PeopleCount > 0)
        SetState(kHubTalk);
      else
        Notice(kNobodyMessage);
      return;
    case 2:
      SetState(kHubJackIn);
      return;
    default:
      SetState(kHubIconMenu);
      StartScript(LookScript(), 0);
      return;
  }
}

// UP/DOWN through a list of `count` entries; an empty list ignores them.
void ListKeys(int32_t count) {
  if (count <= 0) return;
  if (TakeKey(KEY_UP)) Hub.ListCursor = Wrap(Hub.ListCursor - 1, count);
  if (TakeKey(KEY_DOWN)) Hub.ListCursor = Wrap(Hub.ListCursor + 1, count);
}

void DestinationKeys() {
  ListKeys(Hub.DestinationCount);
  if (Hub.DestinationCount <= 0 || !TakeKey(KEY_A)) return;
  // The place is not loaded here. MoveCountdownFrame counts 2, 1, 0 over two black frames and then
  // calls EnterPlace with this number.
  Player.CurrentPlace = Hub.Destinations[size_t(Wrap(Hub.ListCursor, Hub.DestinationCount))];
  Hub.MoveCountdown = 2;
}

void TalkKeys() {
  // UP leaves the row of people, where LEFT and RIGHT move the pointer. It stands before the count
  // check so that it works with nobody present.
  if (TakeKey(KEY_UP)) return SetState(kHubIconMenu);
  if (Hub.PeopleCount <= 0) return;
  if (TakeKey(KEY_RIGHT)) Hub.ListCursor = Wrap(Hub.ListCursor + 1, Hub.PeopleCount);
  if (TakeKey(KEY_LEFT)) Hub.ListCursor = Wrap(Hub.ListCursor - 1, Hub.PeopleCount);
  if (!TakeKey(KEY_A)) return;
  // The cursor counts the people present, while People holds the slot each one stands in. The slot
  // picks the script, and DrawStateScreen uses it to place the pointer.
  const int32_t slot = Hub.People[size_t(Wrap(Hub.ListCursor, Hub.PeopleCount))];
  // The third figure is the visitor a request brings; its script lives in the request's bank.
  StartScript(PersonScript(Hub.ShownPlace, slot), slot == 2 ? 1 : 0);
}

void JackInKeys() {
  ListKeys(Hub.JackInCount);
  if (Hub.JackInCount <= 0 || !TakeKey(KEY_A)) return;
  const int32_t entry = Wrap(Hub.ListCursor, Hub.JackInCount);
  // In the terminal place the row number itself is the entry to open, so neither a jack-in area
  // nor the confirmation is involved.
  if (Player.CurrentPlace == kTerminalPlace) return OpenTerminalEntry(entry);
  Hub.JackArea = Hub.JackIns[size_t(entry)].Area;
  // StateMessage has no line for the confirmation, so Notice fetches it here. The state is set
  // first because Notice records the state it finds.
  SetState(kHubJackConfirm);
  Notice(kJackConfirmMessage);
}

void ConfirmKeys() {
  if (TakeKey(KEY_B)) return SetState(kHubIconMenu);
  if (Input.KeyEvent != KEY_A) return;
  Input.KeyEvent = 0;
  if (!MessageRevealed(0)) return RevealWholeMessage();
  StopAllSound();
  // While JackStep is 1 or more, JackFrame reads the sub-state as the kind of transition. The
  // value set here therefore also picks the shape drawn and what happens at its end.
  SetState(kHubIconMenu);
  Hub.JackStep = 1;
  Hub.JackToggle = false;
  PlaySoundEffect(kJackInSound);
}

void StateKeys() {
  const int32_t state = State();
  // B goes back from the two lists and the reward here. Talk and the confirmation test for it in
  // their own branches, and the icon menu has nothing to go back to.
  if (state != kHubIconMenu && state != kHubTalk && state != kHubJackConfirm && TakeKey(KEY_B)) {
    return SetState(kHubIconMenu);
  }
  switch (state) {
    case kHubIconMenu:
      return IconMenuKeys();
    case kHubDestinations:
      return DestinationKeys();
    case kHubTalk:
      if (TakeKey(KEY_B)) return SetState(kHubIconMenu);
      return TalkKeys();
    case kHubJackIn:
      return JackInKeys();
    case kHubJackConfirm:
      return ConfirmKeys();
    case kHubRewardShown:
      // The received chip stays on screen until A (a tap while it types shows it whole).
      if (!TakeKey(KEY_A)) return;
      if (MessageRevealed(0))
        SetState(kHubIconMenu);
      else
        RevealWholeMessage();
      return;
    default:
      return;
  }
}

void DrawStateWindow() {
  RefreshHelp();
  const int32_t state = State();
  DrawWindow(state == kHubJackConfirm || state == kHubRewardShown ? 0 : 1);
}

void DrawStateScreen() {
  const int32_t state = State();
  const bool iconMenu = state == kHubIconMenu;
  if (iconMenu) DrawIcons(true);
  DrawPlaceName(iconMenu ? 47 : 5, !iconMenu);
  if (state == kHubDestinations)
    DrawList(Hub.DestinationCount,
             [](int32_t row) { return PlaceName(Hub.Destinations[size_t(row)]); });
  if (state == kHubJackIn || state == kHubJackConfirm)
    DrawList(Hub.JackInCount,
             [](int32_t row) { return ComputerName(Hub.JackIns[size_t(row)].Computer); });
  if (state == kHubTalk && Hub.PeopleCount > 0) {
    const int32_t slot = Hub.People[size_t(Wrap(Hub.ListCursor, Hub.PeopleCount))];
    DrawFrame(kMarkSheet, kPointerFrame, HubPersonX(slot) - 12 + (Frame.FrameCounter / 2) % 3,
              kPointerY, false);
  }
}

void NormalFrame() {
  DrawHubPlace();
  // A mail notice waits while a script runs; its request flag stays set until the player closes
  // it.
  const bool scriptRunning = ScriptMachine.RunningFlag != kScriptEnded;
  const bool mailNotice = !scriptRunning && ScriptRequests.MailNotice;
  if (mailNotice) {
    DrawIcons(false);
    DrawPlaceName(47, false);
  } else {
    // A script plays over the hub as it stands: icons, place name and all.
    DrawStateScreen();
  }
  DrawCutAwayBanner();
  if (scriptRunning) {
    // The window stays in place while the script speaks; the script's step draws its effect
    // and then its message over this.
    DrawMessageFrame();
    if (RunScriptFrame() == kScriptEnded) {
      Hub.HelpState = -1;
      ActOnSceneRequest();
    }
    // Returning here keeps the hub's own key handling out of script frames, including the one on
    // which the script ends.
    return;
  }
  if (mailNotice) return MailNoticeFrame();
  DrawStateWindow();
  StateKeys();
  RefreshHelp();  // a new state's message is there for the next frame
}

}  // namespace

// Slots 0, 1 and 2 give 44, 101 and 158.
int32_t HubPersonX(int32_t slot) {
  return 44 + 57 * slot;
}

void DrawHubPlace() {
  Fill(kHubBackdropColour, 0, 0, 240, 240);
  const SheetImage& picture = PlacePictures.Picture;
  if (picture.texture) {
    Fill(kPictureFrameColour, kPicturePlaceX - 1, kPicturePlaceY - 1, int32_t(picture.width) + 2,
         int32_t(picture.height) + 2);
    ScreenGraphics.DrawImage(picture, kPicturePlaceX, kPicturePlaceY);
  }
  for (int32_t slot = 0; slot < kHubPeople; ++slot) {
    const int32_t code = ScriptMachine.PlaceFigures[size_t(slot)];
    int32_t set = 0, portrait = 0;
    // A code whose last two digits are 31, such as 131, draws nobody, and neither does one that
    // PortraitOf rejects.
    if (code % 100 == 31 || !PortraitOf(code, set, portrait)) continue;
    if (portrait < FrameCount(kPortraitSheets[set]))
      DrawFrame(kPortraitSheets[set], portrait, HubPersonX(slot), kPeopleY, false);
  }
}

// The order is the priority: a pending move comes before a battle countdown, and both before a
// jack transition. Those frames return early, so NormalFrame runs no script and reads no key until
// they finish. HP is refilled first, on transition frames too.
void HubStep() {
  Player.HP = Player.MaxHP;
  if (Hub.MoveCountdown > 0) return MoveCountdownFrame();
  if (ScriptRequests.TransitionCountdown >= 1) return BattleCountdownFrame();
  if (Hub.JackStep >= 1) return JackFrame();
  NormalFrame();
}

}  // namespace vyr
