// The event pump and scripted input.
#include "runtime/input.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <utility>

#include <SDL.h>

#include "runtime/clock.h"
#include "runtime/frame.h"
#include "runtime/gamepad.h"
#include "runtime/keys.h"
#include "runtime/process.h"
#include "runtime/recorder.h"

namespace vyr {

// Turns SDL events and the keyboard state into handset key codes, and plays input scripts along
// the same path. Playback pushes key-down and key-up events into SDL's queue, so BeginInputTurn
// has to run before PumpEvents for a scripted key to count in its own turn. Pushed events leave
// SDL's keyboard array unchanged, so `script.held` supplements it wherever held keys are tested.
// Pointer moves and rebind requests bypass the queue and wait in `script` until they are read.
InputState Input;
KeyBindingRecord KeyBindings;
ComfortRequestRecord ComfortRequests;

void ResetKeyBindings() {
  KeyBindings = KeyBindingRecord{};
}

namespace {

OverlayRunner overlayRunner = nullptr;

// Scripted keys, in turn order; those before `cursor` have been pressed.
struct Script {
  // Stays true after the last line has been played, so HasInputScript tells that a script was set,
  // not that keys remain.
  bool active = false;
  std::vector<ScriptedKey> keys;
  size_t cursor = 0;
  struct Held {
    uint16_t scancode;
    int32_t releaseTurn;  // INT32_MIN: released at the next turn, whatever it is
  };
  std::vector<Held> held;
  ScriptedPointerState pointer;
  int32_t pointerPressTurn = -1;  // the button goes down then and up a turn later
  ScriptedRebind rebind;
  // The virtual game controller of "pad" lines, and its buttons held until a turn.
  SDL_Joystick* pad = nullptr;
  int padDevice = -1;
  std::vector<std::pair<int8_t, int32_t>> padHeld;
};
Script script;

// Scripted controller buttons come from a virtual controller, connected at the first turn so
// that the event pump opens it like a real one.
void ConnectScriptedPad() {
  // Runs every turn, but does nothing once the pad is open or while SDL's controller subsystem is
  // not initialised.
  if (script.pad || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  const bool wanted = std::any_of(script.keys.begin(), script.keys.end(), [](const ScriptedKey& k) {
    return k.kind == ScriptedKey::Kind::Pad;
  });
  if (!wanted) return;
  // A headless window never has the focus, and SDL drops controller input without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  // Declaring all the controller buttons lets `ScriptedKey::button`, a controller button number,
  // serve directly as the joystick's button index.
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "scripted controller";
  script.padDevice = SDL_JoystickAttachVirtualEx(&desc);
  if (script.padDevice >= 0) script.pad = SDL_JoystickOpen(script.padDevice);
}

// Looks the binding up at the moment of the press, so a rebind earlier in the run affects later
// presses. Only Key entries may come here: their index is at most 19, while a Rebind entry can
// carry 20 or 21, past the end of Keys.
uint16_t ResolveScancode(const ScriptedKey& key) {
  if (key.bindingIndex >= 0) return KeyBindings.Keys[key.bindingIndex];
  return key.scancode;
}

// The zeroed event leaves `repeat` at 0, so a scripted screenshot key passes the pump's repeat
// test like a fresh press.
void PushKeyEvent(uint16_t scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  SDL_PushEvent(&event);
}

// Stores the resolved scancode rather than the binding, so the later key-up matches this key-down
// even if the key is rebound in between.
void PressScripted(const ScriptedKey& key, int32_t releaseTurn) {
  const uint16_t scancode = ResolveScancode(key);
  script.held.push_back({scancode, releaseTurn});
  PushKeyEvent(scancode, true);
}

void PushTextEvent(const std::string& text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
  SDL_PushEvent(&event);
}

// Applies a scripted line that is not a key press.
void ApplyScriptedAction(const ScriptedKey& action, int32_t turn) {
  switch (action.kind) {
    case ScriptedKey::Kind::Click:
      // As with a hand on a mouse, the pointer arrives before the button goes down.
      script.pointer = {true, action.x, action.y, false};
      script.pointerPressTurn = turn + 1;
      break;
    case ScriptedKey::Kind::Text:
      PushTextEvent(action.text);
      break;
    case ScriptedKey::Kind::Rebind:
    case ScriptedKey::Kind::RebindPad:
      // There is one slot: a second rebind line replaces a request that has not been taken yet.
      script.rebind = {action.bindingIndex, action.kind == ScriptedKey::Kind::RebindPad};
      break;
    case ScriptedKey::Kind::Pad:
      // Without a connected pad the line has no effect, and nothing enters padHeld; BeginInputTurn
      // relies on that when it uses script.pad to release buttons.
      if (script.pad) {
        SDL_JoystickSetVirtualButton(script.pad, action.button, 1);
        script.padHeld.push_back({action.button, turn + 1});
      }
      break;
    case ScriptedKey::Kind::Key:
      break;
  }
}

// The length test comes first because a 16-bit scancode can exceed SDL's array.
bool ScancodeDown(const Uint8* state, int stateLength, uint16_t scancode) {
  if (scancode < stateLength && state[scancode]) return true;
  return std::any_of(script.held.begin(), script.held.end(),
                     [&](const Script::Held& h) { return h.scancode == scancode; });
}

}  // namespace

void RecordInputEvent(const SDL_Event& event) {
  if (!IsRecording()) return;
  const int32_t turn = Frame.LoopTurn - 1;  // the turn under way
  switch (event.type) {
    case SDL_KEYDOWN:
      RecordKeyDown(turn, uint16_t(event.key.keysym.scancode), event.key.repeat != 0);
      break;
    case SDL_KEYUP:
      RecordKeyUp(turn, uint16_t(event.key.keysym.scancode));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      RecordPadButton(turn, int8_t(event.cbutton.button));
      break;
    case SDL_TEXTINPUT:
      RecordText(turn, event.text.text);
      break;
    default:
      break;
  }
}

void SetOverlayRunner(OverlayRunner runner) {
  overlayRunner = runner;
}

void PumpEvents(AppContext& app) {
  bool f1 = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) EndProcess(0);
    // Events consumed here skip the recorder as well as the key handling.
    if (HandleGamepadDeviceEvent(event)) continue;
    RecordInputEvent(event);
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
      const uint32_t code = KeyCodeForGamepadButton(KeyBindings.GamepadButtons,
                                                    static_cast<int8_t>(event.cbutton.button));
      // KeyEvent is overwritten by each bound press, so the last one in the queue wins. An unbound
      // button gives 0 and leaves the earlier value alone.
      if (code) Input.KeyEvent = code;
      continue;
    }
    if (event.type != SDL_KEYDOWN) continue;
    const auto scancode = static_cast<uint16_t>(event.key.keysym.scancode);
    const uint32_t code = KeyCodeForScancode(KeyBindings.Keys, scancode);
    if (code) Input.KeyEvent = code;
    // Only noted here: the overlay runs once, after the queue is drained, however many F1
    // key-downs were read.
    if (scancode == kScancodeF1) f1 = true;
    if (scancode == KeyBindings.ScreenshotKey && !event.key.repeat) {
      ComfortRequests.Screenshot = true;
    }
  }
  // This path skips the rebuild below, so HeldKeys and FastForward are not refreshed here until
  // the next pump.
  if (f1) {
    if (overlayRunner) overlayRunner(app);
    return;
  }
  int length = 0;
  const Uint8* state = SDL_GetKeyboardState(&length);
  Input.HeldKeys = 0;
  // Unlike KeyEvent, which reports one code, this sets a bit for every binding that is down. UP
  // and A together give 0x40 | 0x01 = 0x41, and two handset keys sharing a scancode both show as
  // held.
  for (int i = 0; i < kHandsetKeyCount; ++i) {
    if (ScancodeDown(state, length, KeyBindings.Keys[i])) {
      Input.HeldKeys |= kHandsetKeys[i].code;
    }
  }
  Input.HeldKeys |= GamepadHeldKeys(KeyBindings.GamepadButtons);
  Speed.FastForward = ScancodeDown(state, length, KeyBindings.FastForwardKey);
}

bool AnyKeyDown() {
  int length = 0;
  const Uint8* state = SDL_GetKeyboardState(&length);
  if (!script.held.empty()) return true;
  return std::any_of(state, state + length, [](Uint8 down) { return down != 0; });
}

// Appends to `out` as it goes, so after an error the lines before the bad one are already there,
// unsorted. The final sort covers the whole vector, including entries the caller had in it.
std::string ParseInputScript(const std::string& text, std::vector<ScriptedKey>& out) {
  std::istringstream lines(text);
  std::string line;
  // Accepts a number only when the whole word is consumed: "12x", "-1" and a value too large for
  // int32_t all fail.
  auto parseInt = [](const std::string& s, int32_t& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v >= 0;
  };
  for (int number = 1; std::getline(lines, line); ++number) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string turnText, verb, firstWord, secondWord, extra;
    words >> turnText >> verb >> firstWord;
    ScriptedKey key;
    key.name = firstWord;
    bool ok = parseInt(turnText, key.turn) && !firstWord.empty();
    bool namesKey = true;
    if (verb == "press") {
      // `count` keeps its default of 1. "10 press A" is down at turn 10 and up at 11, while "10
      // hold A 3" goes up at 13.
      ok = ok && !(words >> extra);
    } else if (verb == "hold") {
      ok = ok && (words >> secondWord) && parseInt(secondWord, key.count) && key.count > 0 &&
           !(words >> extra);
    } else if (verb == "click") {
      key.kind = ScriptedKey::Kind::Click;
      namesKey = false;
      ok = ok && parseInt(firstWord, key.x) && (words >> secondWord) &&
           parseInt(secondWord, key.y) && !(words >> extra);
    } else if (verb == "type") {
      key.kind = ScriptedKey::Kind::Text;
      namesKey = false;
      key.text = firstWord;
      // The strict comparison leaves room for the terminating null, so PushTextEvent never cuts a
      // parsed word short.
      ok = ok && key.text.size() < sizeof(SDL_TextInputEvent::text) && !(words >> extra);
    } else if (verb == "pad") {
      key.kind = ScriptedKey::Kind::Pad;
      namesKey = false;
      const auto button = SDL_GameControllerGetButtonFromString(firstWord.c_str());
      ok = ok && button != SDL_CONTROLLER_BUTTON_INVALID && !(words >> extra);
      key.button = static_cast<int8_t>(button);
    } else if (verb == "rebind" || verb == "rebind-pad") {
      key.kind = verb == "rebind" ? ScriptedKey::Kind::Rebind : ScriptedKey::Kind::RebindPad;
      namesKey = false;
      auto index = HandsetKeyIndex(firstWord);
      // The keyboard table also lists the screenshot and fast-forward keys after the handset's.
      if (verb == "rebind" && firstWord == "SCREENSHOT") index = kHandsetKeyCount;
      if (verb == "rebind" && firstWord == "FAST_FORWARD") index = kHandsetKeyCount + 1;
      ok = ok && index && !(words >> extra);
      if (index) key.bindingIndex = *index;
    } else {
      ok = false;
    }
    if (ok && namesKey) {
      // Handset names are tried first and are case-sensitive. "A" is the handset key, bound to
      // scancode 29 by default; "a" falls through to SDL's names and means the keyboard's own A
      // key, scancode 4.
      if (auto index = HandsetKeyIndex(firstWord)) {
        key.bindingIndex = *index;
      } else {
        const SDL_Scancode sc = SDL_GetScancodeFromName(firstWord.c_str());
        ok = sc != SDL_SCANCODE_UNKNOWN;
        key.scancode = static_cast<uint16_t>(sc);
      }
    }
    if (!ok) {
      return "input script line " + std::to_string(number) + " is malformed: " + line +
             " (expected 'TURN press KEY', 'TURN hold KEY COUNT', 'TURN click X Y', "
             "'TURN type TEXT', 'TURN rebind KEY', 'TURN pad BUTTON' or "
             "'TURN rebind-pad KEY')";
    }
    out.push_back(key);
  }
  // Playback walks the list with a cursor and stops at the first later turn, so the order must
  // ascend. A stable sort keeps lines of the same turn in the order they were written.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.turn < b.turn; });
  return "";
}

// Replaces all playback state, including held keys and the pointer. `keys` must already be sorted
// by turn, as ParseInputScript leaves them.
void SetInputScript(std::vector<ScriptedKey> keys) {
  script = Script{};
  script.active = true;
  script.keys = std::move(keys);
}

bool HasInputScript() {
  return script.active;
}

void BeginInputTurn(int32_t turn) {
  if (!script.active) return;
  // Releases come before this turn's presses, so a key that ends one hold and starts another now
  // sends its key-up first. INT32_MIN is never greater than `turn`, so such entries always go.
  auto released =
      std::stable_partition(script.held.begin(), script.held.end(),
                            [&](const Script::Held& h) { return h.releaseTurn > turn; });
  for (auto it = released; it != script.held.end(); ++it) PushKeyEvent(it->scancode, false);
  script.held.erase(released, script.held.end());
  ConnectScriptedPad();
  for (auto it = script.padHeld.begin(); it != script.padHeld.end();) {
    if (it->second > turn) {
      ++it;
      continue;
    }
    SDL_JoystickSetVirtualButton(script.pad, it->first, 0);
    it = script.padHeld.erase(it);
  }
  // Clearing before the press test gives the button one full turn down: a click on turn 5 goes
  // down at 6 and is cleared at 7.
  if (script.pointer.down) script.pointer.down = false;
  if (script.pointerPressTurn >= 0 && turn >= script.pointerPressTurn) {
    script.pointer.down = true;
    script.pointerPressTurn = -1;
  }
  // Overdue lines are played too, and their hold is counted from the current turn, not from the
  // one written in the script.
  while (script.cursor < script.keys.size() && script.keys[script.cursor].turn <= turn) {
    const ScriptedKey& key = script.keys[script.cursor++];
    if (key.kind == ScriptedKey::Kind::Key) {
      PressScripted(key, turn + key.count);
    } else {
      ApplyScriptedAction(key, turn);
    }
  }
}

// Ignores the turns written in the script. Other lines met on the way to the key are applied at
// once, and the key stays in `held` until the next BeginInputTurn releases it.
bool TakeNextScriptedKey() {
  while (script.cursor < script.keys.size()) {
    const ScriptedKey& key = script.keys[script.cursor++];
    if (key.kind == ScriptedKey::Kind::Key) {
      PressScripted(key, INT32_MIN);
      return true;
    }
    ApplyScriptedAction(key, key.turn);
  }
  return false;
}

const ScriptedPointerState& ScriptedPointer() {
  return script.pointer;
}

ScriptedRebind TakeScriptedRebind() {
  // Leaves index -1 behind, so each request is handed out once.
  return std::exchange(script.rebind, ScriptedRebind{});
}

}  // namespace vyr
